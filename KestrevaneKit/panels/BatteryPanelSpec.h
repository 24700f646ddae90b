#pragma once
// The battery and power panel: the charge as the figure, the charging state with the time to
// full or remaining, what the whole computer draws, the charger, the battery's own flow, health,
// cycle count and temperature. Pure functions of the battery snapshot.
#include "core/BatterySnapshot.h"
#include "core/HelperStatus.h"
#include "core/TemperatureUnit.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"

#include <QString>

#include <cstddef>

namespace kestrevane {

class AppState;
class MetricStore;

// What the battery MetricSpec reads besides the snapshot.
struct PowerSpecContext {
    HelperConnectionState helper = HelperConnectionState::builtIn;
    std::size_t wattsSamples = 0; // samples in the power-draw ring
    TemperatureUnit unit = TemperatureUnit::celsius;
};

// Whether a time estimate is shown: one exists and the battery is charging or running down.
bool batteryShowsTime(const BatterySnapshot& battery);

// The line beside the figure: "1h 24m to full", "3h remaining", the state text, or empty
// without a battery.
QString batteryTimeText(const BatterySnapshot& battery);

// "92% · Service recommended", "92%", the condition alone, or "—".
QString batteryHealthText(const BatterySnapshot& battery);

// "+12.4 W charging" or "−7.3 W discharging"; empty when the power readings can't be used or
// the flow is under 0.05 W.
QString batteryFlowText(const BatterySnapshot& battery, HelperConnectionState helper);

MetricSpec powerSpec(const BatterySnapshot& battery, const PowerSpecContext& context, const Theme& theme);

// The builder of the `bat` panel.
MetricSpec powerSpec(const MetricStore& store, const AppState& state, const ViewEnvironment& environment);

} // namespace kestrevane
