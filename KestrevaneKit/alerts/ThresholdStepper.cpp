/*
 * Holds an alert threshold in its stored unit and converts it only at the edges, for the text and
 * for the accessible value. The arrows (`stepBy`) and a screen reader (`setValue`) both go through
 * `stepped`, which clamps to the kind's range, and then `store`, which redraws and calls
 * `onChange` if the number moved. `setThreshold` does not call `onChange`, so showing a threshold
 * from outside does not report it back as the user's change.
 */
#include "alerts/ThresholdStepper.h"

#include "alerts/NotificationSettingsOptions.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace kestrevane {

ThresholdStepper::ThresholdStepper(NotificationKind kind, QWidget* parent) : QAbstractSpinBox(parent), kind_(kind) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Text cannot be typed in, so no parsing or validation of input is needed here.
    lineEdit()->setReadOnly(true);
    setFrame(false);
    setAccelerated(false);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccessibleName(title(kind));
}

double ThresholdStepper::stepped(NotificationKind kind, double threshold, int steps) {
    const ThresholdRange range = thresholdRange(kind);
    return std::clamp(threshold + thresholdStep * steps, range.lower, range.upper);
}

void ThresholdStepper::setThreshold(double threshold, TemperatureUnit unit) {
    // Taken before the unit changes as well, so a switch of unit alone (80 to 176) is also
    // announced to a screen reader.
    const double before = value();
    threshold_ = threshold;
    unit_ = unit;
    lineEdit()->setText(formatValue(kind_, unit, threshold));
    updateGeometry();
    update();
    if (value() != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    }
}

double ThresholdStepper::shown(double stored) const {
    return kind_ == NotificationKind::thermal ? convert(unit_, stored) : stored;
}

// Subtracting the converted zero cancels the 32 of the Fahrenheit scale: 41 − 32 = 9.
double ThresholdStepper::stepSize() const {
    // A step of 5 °C is one of 9 °F.
    return shown(thresholdStep) - shown(0);
}

void ThresholdStepper::setValue(double value) {
    if (!std::isfinite(value)) {
        return;
    }
    double wanted = value;
    if (kind_ == NotificationKind::thermal && unit_ == TemperatureUnit::fahrenheit) {
        wanted = (value - 32) * 5 / 9;
    }
    // The nearest value the arrows reach from the threshold: a whole number of steps, kept in the
    // range (no more steps counted than the range holds).
    const ThresholdRange range = thresholdRange(kind_);
    // The bound keeps the cast to int below in range however large the value is. From a threshold
    // of 80, a request for 187 °F is about 86.1 °C, or 1.2 steps, which rounds to one step and
    // gives 85.
    const double most = std::ceil((range.upper - range.lower) / thresholdStep);
    const double steps = std::clamp(std::round((wanted - threshold_) / thresholdStep), -most, most);
    store(stepped(kind_, threshold_, static_cast<int>(steps)));
}

void ThresholdStepper::stepBy(int steps) { store(stepped(kind_, threshold_, steps)); }

void ThresholdStepper::store(double threshold) {
    // At a bound the clamp gives the same number back, so a step there neither redraws nor calls
    // `onChange`.
    if (threshold == threshold_) {
        return;
    }
    setThreshold(threshold, unit_);
    if (onChange) {
        onChange(threshold);
    }
}

QAbstractSpinBox::StepEnabled ThresholdStepper::stepEnabled() const {
    const ThresholdRange range = thresholdRange(kind_);
    StepEnabled enabled = StepNone;
    // Less than a whole step of room is enough: the clamp then lands on the bound itself.
    if (threshold_ < range.upper) {
        enabled |= StepUpEnabled;
    }
    if (threshold_ > range.lower) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

QSize ThresholdStepper::sizeHint() const {
    // Wide enough for the longest value of the kind, plus the arrows.
    const ThresholdRange range = thresholdRange(kind_);
    const QFontMetrics metrics(font());
    int text = 0;
    // Measured in each unit, whichever is shown, so that switching units leaves the width alone.
    for (TemperatureUnit unit : allTemperatureUnits()) {
        text = std::max({text, metrics.horizontalAdvance(formatValue(kind_, unit, range.upper)),
                         metrics.horizontalAdvance(formatValue(kind_, unit, range.lower))});
    }
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(text + 6, std::max(metrics.height() + 4, 20));
    QSize size = style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
    return size;
}

} // namespace kestrevane
