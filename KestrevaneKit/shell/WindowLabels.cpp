#include "shell/WindowLabels.h"

#include "core/ColorOpacity.h"
#include "theme/Chrome.h"
#include "theme/GlyphPainter.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

QLabel* makeWindowLabel(const QString& text, QWidget* parent, Qt::Alignment alignment, int maxWidth) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    if (maxWidth > 0) {
        // A fixed width lets the layout ask the wrapped text for its real height.
        label->setFixedWidth(maxWidth);
    }
    return label;
}

void styleWindowLabel(QLabel* label, const QFont& font, const QColor& color) {
    label->setFont(font);
    if (label->wordWrap() && label->minimumWidth() == label->maximumWidth()) {
        // A wrapped label of fixed width always gets the height of all its lines.
        label->setMinimumHeight(label->heightForWidth(label->width()));
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QWidget* padded(QWidget* child, const QMargins& padding, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    return holder;
}

void paintWindowBackdrop(QPainter& painter, const QRectF& area, const Theme& theme) {
    painter.fillRect(area, chromeBackground(theme));
    painter.fillRect(area, withOpacity(theme.panel, 0.5));
}

AppIconView::AppIconView(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void AppIconView::setLook(const QColor& accent, bool dark) {
    accent_ = accent;
    dark_ = dark;
    update();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark is drawn on its 15-point grid (with room for its glow) and scaled up.
    constexpr double grid = 17;
    painter.scale(width() / grid, height() / grid);
    paintAppGlyph(painter, QRectF(0, 0, grid, grid), accent_, dark_);
}

}  // namespace kestrevane
