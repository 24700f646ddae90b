#pragma once
// The builder of each hardware module's MetricSpec.
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"
#include "core/ModuleID.h"

namespace kestrevane {

class AppState;
class MetricStore;

// The module's MetricSpec from its own builder; `fan`, `gpuTemp`, `power` and `diskIO` show the CPU's.
MetricSpec metricSpecFor(ModuleID module, const MetricStore& store, const AppState& state,
                         const ViewEnvironment& environment);

} // namespace kestrevane
