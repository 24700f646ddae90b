#pragma once
// The builder of each hardware module's MetricSpec.
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"
#include "core/ModuleID.h"

namespace kestrevane {

class AppState;
class MetricStore;

// The MetricSpec of the module whose reading the panel shows (metricReadingModule): `fan` and
// `gpuTemp` the sensors', `power` the battery's, `diskIO` the disk's.
MetricSpec metricSpecFor(ModuleID module, const MetricStore& store, const AppState& state,
                         const ViewEnvironment& environment);

} // namespace kestrevane
