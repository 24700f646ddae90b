/*
 * Draws a caption as one upper-cased line below a strip of blank space, measuring and painting
 * with the same font so that the size hint matches what is drawn.
 */
#include "theme/SectionHeader.h"

#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kestrevane {

SectionHeader::SectionHeader(const QString& text, double topPad, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), text_(text), topPad_(topPad), environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Assistive tools get the text in its given case, not the capitals that are painted.
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionHeader::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    // A new environment can bring another label font, so the parent layout has to read the size
    // hint again; a repaint alone would keep the old height.
    updateGeometry();
    update();
}

QFont SectionHeader::font() const {
    return withLetterSpacing(environment_.fonts.label(9.5, QFont::DemiBold), 0.66);
}

QSize SectionHeader::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(ceilInt(metrics.horizontalAdvance(text_.toUpper())), ceilInt(topPad_ + metrics.height()));
}

void SectionHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(environment_.theme.sub);
    painter.drawText(QRectF(0, topPad_, width(), height() - topPad_), Qt::AlignLeft | Qt::AlignTop,
                     text_.toUpper());
}

} // namespace kestrevane
