/*
 * Paints a filled circle in a widget of fixed size; the ellipse uses the fractional size_, while
 * the widget's sides come from ceilInt().
 */
#include "theme/Dot.h"

#include "theme/TextDrawing.h"

#include <QPainter>

namespace kestrevane {

Dot::Dot(const QColor& color, double size, QWidget* parent) : QWidget(parent), color_(color), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void Dot::setColor(const QColor& color) {
    color_ = color;
    // The size never changes after construction, so a repaint is enough.
    update();
}

QSize Dot::sizeHint() const { return QSize(ceilInt(size_), ceilInt(size_)); }

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(0, 0, size_, size_));
}

} // namespace kestrevane
