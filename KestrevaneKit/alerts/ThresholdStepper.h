#pragma once
// The threshold of one alert rule with up and down arrows: steps of 5 within the kind's range,
// stopping at its bounds, the value shown in the kind's format (°F converted for display; the
// stored value stays in °C).
#include "core/NotificationKind.h"
#include "core/TemperatureUnit.h"

#include <QAbstractSpinBox>

#include <functional>

namespace kestrevane {

class ThresholdStepper : public QAbstractSpinBox {
    Q_OBJECT
public:
    ThresholdStepper(NotificationKind kind, QWidget* parent = nullptr);

    // Shows a threshold (already clamped into the kind's range) in the unit.
    void setThreshold(double threshold, TemperatureUnit unit);
    double threshold() const { return threshold_; }
    // Called with the stepped value when the user steps.
    std::function<void(double)> onChange;

    // The value one step up or down from `threshold`, kept in the kind's range.
    static double stepped(NotificationKind kind, double threshold, int steps);

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    StepEnabled stepEnabled() const override;

private:
    NotificationKind kind_;
    double threshold_ = 0;
    TemperatureUnit unit_ = TemperatureUnit::celsius;
};

} // namespace kestrevane
