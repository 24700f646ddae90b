#pragma once
// The threshold of one alert rule with up and down arrows: steps of 5 within the kind's range,
// stopping at its bounds, the value shown in the kind's format (°F converted for display; the
// stored value stays in °C). A screen reader reads and sets it as a value (the properties below,
// which Qt's accessible spin box reads): the shown number, the range and the step in the unit
// shown; a value it sets becomes the nearest one the arrows reach (whole steps from the threshold,
// kept in the range).
#include "core/NotificationKind.h"
#include "core/TemperatureUnit.h"

#include <QAbstractSpinBox>

#include <functional>

namespace kestrevane {

class ThresholdStepper : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(double minimum READ minimum CONSTANT)
    Q_PROPERTY(double maximum READ maximum CONSTANT)
    Q_PROPERTY(double stepSize READ stepSize CONSTANT)
public:
    ThresholdStepper(NotificationKind kind, QWidget* parent = nullptr);

    // Shows a threshold (already clamped into the kind's range) in the unit.
    void setThreshold(double threshold, TemperatureUnit unit);
    double threshold() const { return threshold_; }
    // Called with the stepped value when the user steps.
    std::function<void(double)> onChange;

    // The value one step up or down from `threshold`, kept in the kind's range.
    static double stepped(NotificationKind kind, double threshold, int steps);

    // In the unit shown (°F for a thermal threshold shown in Fahrenheit).
    double value() const { return shown(threshold_); }
    double minimum() const { return shown(thresholdRange(kind_).lower); }
    double maximum() const { return shown(thresholdRange(kind_).upper); }
    double stepSize() const;
    // Stores the value nearest to `value` (in the unit shown) that whole steps from the threshold
    // reach, kept in the range; a value that is not a number does nothing.
    void setValue(double value);

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    StepEnabled stepEnabled() const override;

private:
    double shown(double stored) const;
    void store(double threshold);

    NotificationKind kind_;
    double threshold_ = 0;
    TemperatureUnit unit_ = TemperatureUnit::celsius;
};

} // namespace kestrevane
