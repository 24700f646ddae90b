/*
 * Paints a rounded background from a stored fill and border; each setter schedules a repaint, so
 * callers need no update() of their own.
 */
#include "settings/SettingsCard.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrevane::settings {

SettingsCard::SettingsCard(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void SettingsCard::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

void SettingsCard::setBorder(const QColor& border) {
    border_ = border;
    update();
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(shape, fill_);
    // The default border is transparent, which skips the outline. Otherwise the half-pixel inset
    // keeps the line inside the card.
    if (border_.alpha() > 0) {
        painter.setPen(QPen(border_, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
    }
}

}  // namespace kestrevane::settings
