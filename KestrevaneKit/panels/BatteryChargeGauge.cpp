/*
 * Draws the gauge from the last state it was given. The fill, its rectangle and the choice of icon
 * are plain functions that need no widget, and paintEvent puts their results together. The
 * painting order matters, as later layers cover earlier ones: nub, body, charge bar, ticks,
 * border, icon.
 */
#include "panels/BatteryChargeGauge.h"

#include "core/ColorOpacity.h"
#include "theme/SymbolGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

double chargeFillFraction(double charge) {
    // Infinity counts as unknown and gives 0, not a full bar; 37 gives 0.37 and 150 gives 1.
    if (!std::isfinite(charge) || charge <= 0) {
        return 0;
    }
    return std::min(charge / 100, 1.0);
}

QRectF chargeBarRect(double charge, double bodyWidth, double bodyHeight) {
    const double f = chargeFillFraction(charge);
    const double room = std::max(0.0, bodyWidth - 6);
    // In a body 154 by 22 the room is 148: a charge of 50 gives a bar 74 wide and 16 high, while 1
    // would give 1.48 and is raised to 6.
    const double width = f > 0 ? std::max(f * room, 6.0) : 0.0;
    return {3, 3, width, std::max(0.0, bodyHeight - 6)};
}

ChargeGaugeIcon chargeGaugeIcon(bool charging, bool onPower) {
    if (charging) {
        return ChargeGaugeIcon::bolt;
    }
    return onPower ? ChargeGaugeIcon::plug : ChargeGaugeIcon::none;
}

BatteryChargeGauge::BatteryChargeGauge(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void BatteryChargeGauge::setState(const ChargeGaugeState& state) {
    if (state == state_) {
        return;
    }
    state_ = state;
    update();
}

void BatteryChargeGauge::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

QRectF BatteryChargeGauge::bodyRect() const {
    // Gap and nub take 6 at the right, so a widget 160 wide has a body of 154. The height is the
    // class's constant 22, whose name hides QWidget::height() here, not the widget's actual
    // height.
    return {0, 0, std::max(0.0, width() - spacing - nubWidth), static_cast<double>(BatteryChargeGauge::height)};
}

void BatteryChargeGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    const QRectF body = bodyRect();

    // The nub, centred on the body's height.
    fillRounded(painter, QRectF(body.right() + spacing, (body.height() - 8) / 2, nubWidth, 8), 1.5, theme.hair);

    fillRounded(painter, body, 6, theme.tile);
    const QRectF bar = chargeBarRect(state_.charge, body.width(), body.height());
    if (bar.width() > 0) {
        fillRounded(painter, bar, 4.5, state_.color);
    }
    const QColor tick = withOpacity(theme.text, 0.14);
    for (const double fraction : {0.25, 0.5, 0.75}) {
        // Centred on the quarter. The quarters are of the whole body while the bar fills the inner
        // room, so at 154 wide the first tick is centred at 38.5 and a charge of 25 ends at 40.
        painter.fillRect(QRectF(fraction * body.width() - 0.5, body.height() - 3 - 3, 1, 6), tick);
    }
    // The border, drawn inside the body.
    QPainterPath border;
    // A stroke 1 wide lies half on each side of its path, so the path moves in by 0.5 and its
    // radius drops from 6 to 5.5 to follow the body's corner.
    border.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    painter.strokePath(border, QPen(theme.hair, 1));

    const QColor ink = withOpacity(theme.text, 0.85);
    switch (chargeGaugeIcon(state_.charging, state_.onPower)) {
    case ChargeGaugeIcon::bolt:
        paintBoltSymbol(painter, body, 11, ink);
        break;
    case ChargeGaugeIcon::plug:
        paintPowerPlugSymbol(painter, body, 11, ink);
        break;
    case ChargeGaugeIcon::none:
        break;
    }
}

} // namespace kestrevane
