#pragma once
// The builder of each hardware module's MetricSpec.
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"
#include "core/ModuleID.h"

namespace kestrevane {

class AppState;
class MetricStore;

// The module's spec. PLACEHOLDER: until the modules' own builders land, every hardware module
// gets a generic spec (its latest charted figure, and the chart's readout formatters).
MetricSpec metricSpecFor(ModuleID module, const MetricStore& store, const AppState& state,
                         const ViewEnvironment& environment);

} // namespace kestrevane
