#pragma once
// The battery's runtime left as the battery history estimates it, in minutes: the discharge rate
// of the last 900 s of battery-powered readings. None without a battery history store, or while
// those readings span less than 300 s or a drop of less than one point.
#include <optional>

namespace kestrevane {

class AppState;

std::optional<double> batteryRuntimeEstimateMinutes(const AppState& state);

} // namespace kestrevane
