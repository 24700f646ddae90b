/*
 * Measures and draws word-wrapped text with a limit on its lines, and sets letter spacing. Callers
 * reserve room with wrappedHeight and then paint with drawWrapped, passing both the same font,
 * width and line limit.
 */
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kestrevane {

QFont withLetterSpacing(QFont font, double spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

double wrappedHeight(const QFont& font, const QString& text, double width, int maxLines) {
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap, text);
    // Rounding absorbs heights that are no exact multiple of the spacing: 26 at a spacing of 14 is
    // 1.86, so 2 lines. Empty text counts as one line, and maxLines must be at least 1 for the
    // clamp to be valid.
    const double lines = std::clamp(std::round(bounds.height() / metrics.lineSpacing()), 1.0,
                                    static_cast<double>(maxLines));
    return std::ceil(lines * metrics.lineSpacing());
}

void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int maxLines) {
    QTextLayout layout(text, font);
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    double y = rect.top();
    for (int lineNo = 0; lineNo < maxLines; ++lineNo) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The line has no text range until its width is set, so the length is read only after
        // this.
        line.setLineWidth(rect.width());
        const bool last = lineNo == maxLines - 1;
        const bool more = line.textStart() + line.textLength() < text.size();
        if (last && more) {
            const QString rest = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
            painter.setFont(font);
            painter.drawText(QPointF(rect.left(), y + metrics.ascent()), rest);
            break;
        }
        painter.setFont(font);
        painter.drawText(QPointF(rect.left(), y + metrics.ascent()), text.mid(line.textStart(), line.textLength()));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}

} // namespace kestrevane
