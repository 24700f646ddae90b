#pragma once
// The rules behind the pieces only the battery panel shows: whether the power readings can be
// trusted, when the power-draw chart appears, the charge colour and gauge, and the rows of the
// peripheral batteries ("Devices"). Pure functions of the snapshots.
#include "core/BatterySnapshot.h"
#include "core/HelperStatus.h"
#include "core/PeripheralBattery.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"

#include <QColor>

#include <cstddef>
#include <vector>

namespace kestrevane {

// A battery is present and the detailed readings come from a source we trust.
bool batteryPowerReadable(const BatterySnapshot& battery, HelperConnectionState helper);

// The power-draw chart needs a readable, positive draw and at least two samples to draw a line.
bool showsPowerChart(const BatterySnapshot& battery, HelperConnectionState helper, std::size_t wattsSamples);

// bad at a level of 10 or less, warn up to 20, `fallback` above (and for a level that is not a number).
QColor levelColour(double level, const Theme& theme, const QColor& fallback);

// good while charging; bad/warn/`fallback` by level while running on the battery; `fallback`
// otherwise.
QColor chargeColor(const BatterySnapshot& battery, const Theme& theme, const QColor& fallback);
// The battery panel's: `fallback` is the accent.
QColor chargeColor(const BatterySnapshot& battery, const Theme& theme);

// What the charge gauge draws.
struct ChargeGaugeState {
    double charge = 0; // percent
    QColor color;
    bool charging = false;
    bool onPower = false; // known to run on external power

    friend bool operator==(const ChargeGaugeState&, const ChargeGaugeState&) = default;
};

ChargeGaugeState chargeGaugeState(const BatterySnapshot& battery, const Theme& theme);

// One row per peripheral, in the given order.
std::vector<RowSpec> deviceRows(const std::vector<PeripheralBattery>& peripherals, const Theme& theme);

} // namespace kestrevane
