#pragma once
// The battery's runtime left as the battery history estimates it, in minutes.
#include <optional>

namespace kestrevane {

class AppState;

// SEAM: the battery history's session tracker does not exist yet; until it does there is no
// estimate and the battery item shows no time while the system reports none.
inline std::optional<double> batteryRuntimeEstimateMinutes(const AppState&) { return std::nullopt; }

} // namespace kestrevane
