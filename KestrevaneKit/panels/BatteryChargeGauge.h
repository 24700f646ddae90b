#pragma once
// The battery-shaped charge bar at the top of the battery panel: a rounded body with a coloured
// fill in proportion to the charge, quarter ticks, a nub on the right, and a bolt while charging
// or a plug while on external power.
#include "panels/BatterySections.h"
#include "theme/ViewEnvironment.h"

#include <QRectF>
#include <QWidget>

namespace kestrevane {

// The filled share of the body: charge / 100, at most 1; 0 when negative or not finite.
double chargeFillFraction(double charge);

// Where the charge bar sits inside a body of the given size: 3 in from every edge, at least 6
// wide for any positive charge, empty for none.
QRectF chargeBarRect(double charge, double bodyWidth, double bodyHeight);

enum class ChargeGaugeIcon { none, bolt, plug };

// The bolt wins over the plug.
ChargeGaugeIcon chargeGaugeIcon(bool charging, bool onPower);

class BatteryChargeGauge : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    static constexpr int height = 22;
    static constexpr double nubWidth = 3;
    static constexpr double spacing = 3;

    explicit BatteryChargeGauge(const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setState(const ChargeGaugeState& state);
    const ChargeGaugeState& state() const { return state_; }
    void setEnvironment(const ViewEnvironment& environment) override;

    // The body's rectangle in the widget (the nub sits to its right).
    QRectF bodyRect() const;

    QSize sizeHint() const override { return {160, height}; }
    QSize minimumSizeHint() const override { return {0, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    ChargeGaugeState state_;
};

} // namespace kestrevane
