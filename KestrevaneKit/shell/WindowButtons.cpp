/*
 * Two custom-painted buttons that take their look from a setter instead of the platform style. The
 * setter stores the look, has the layout measure again and repaints. sizeHint() measures the text
 * with the same font that paintEvent() draws with, so the two must change together.
 */
#include "shell/WindowButtons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrevane {

PillButton::PillButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PillButton::setStyle(const PillStyle& style) {
    style_ = style;
    // The window's focus ring follows the pill's corners.
    setProperty("focusRingRadius", style.radius);
    setFont(style.font);
    updateGeometry();
    update();
}

// The text size is rounded up to whole pixels before the padding is added: an advance of 40.2 with
// 12 on the left and right gives 41 + 24 = 65.
QSize PillButton::sizeHint() const {
    const QFontMetricsF metrics(style_.font);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + style_.padding.left() +
                style_.padding.right(),
            static_cast<int>(std::ceil(metrics.height())) + style_.padding.top() + style_.padding.bottom()};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style_.radius, style_.radius);
    QColor fill = style_.fill;
    if (isDown()) {
        // darker(115) divides the brightness by 1.15, so a pressed pill is about 13 % darker.
        fill = fill.darker(115);
    }
    painter.setOpacity(isEnabled() ? 1.0 : 0.55);
    painter.fillPath(shape, fill);
    painter.setFont(style_.font);
    painter.setPen(style_.text);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QColor ring = style_.text;
        // Replaces the text colour's own alpha instead of scaling it.
        ring.setAlphaF(0.35);
        painter.setPen(QPen(ring, 1));
        painter.drawPath(shape.translated(0, 0));
    }
}

CaptionButton::CaptionButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setProperty("focusRingRadius", 4);
}

void CaptionButton::setLook(const QFont& font, const QColor& color) {
    setFont(font);
    color_ = color;
    updateGeometry();
    update();
}

QSize CaptionButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2,
            static_cast<int>(std::ceil(metrics.height()))};
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    QColor color = color_;
    if (underMouse() || hasFocus()) {
        // The cap keeps the alpha in range: 0.5 rises to 0.7, while 0.8 would give 1.12 and stops
        // at 1.
        color.setAlphaF(std::min(1.0, color.alphaF() * 1.4));
    }
    painter.setPen(color);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

}  // namespace kestrevane
