/*
 * Finds the battery history store belonging to the state and passes on its tracker's runtime
 * estimate unchanged.
 */
#include "strip/BatteryRuntimeEstimate.h"

#include "history/BatteryHistoryStore.h"

namespace kestrevane {

std::optional<double> batteryRuntimeEstimateMinutes(const AppState& state) {
    if (const BatteryHistoryStore* history = BatteryHistoryStore::of(state)) {
        return history->tracker().runtimeEstimate();
    }
    return std::nullopt;
}

} // namespace kestrevane
