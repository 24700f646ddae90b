#include "panels/MetricSpecBuilders.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "panels/ChartValueFormatters.h"
#include "panels/CpuPanelSpec.h"
#include "panels/DiskPanelSpec.h"
#include "panels/GpuPanelSpec.h"
#include "panels/MemoryPanelSpec.h"
#include "panels/MetricChartSeries.h"
#include "panels/NetworkPanelSpec.h"

namespace kestrevane {

namespace {

// PLACEHOLDER until the sensors and battery builders land: the newest charted figure.
MetricSpec placeholderSpec(ModuleID module, const MetricStore& store, const AppState& state) {
    MetricSpec spec;
    if (module == ModuleID::sen) {
        const TemperatureUnit unit = state.temperatureUnit();
        spec.fmt = [unit](double v) { return temperatureText(unit, v); };
    } else {
        spec.fmt = &wattsText;
    }
    spec.fmt2 = spec.fmt;
    const std::vector<double> samples = store.recentSamples(metricChartSeries(module, store).primaryKey, 1);
    spec.big = samples.empty() ? noValueText() : spec.fmt(samples.back());
    return spec;
}

} // namespace

MetricSpec metricSpecFor(ModuleID module, const MetricStore& store, const AppState& state,
                         const ViewEnvironment& environment) {
    const Theme& theme = environment.theme;
    switch (module) {
    case ModuleID::gpu:
        return gpuPanelSpec(store.gpu(), store.sensors(), state.temperatureUnit(), theme);
    case ModuleID::mem:
        return memoryPanelSpec(store.mem(), theme);
    case ModuleID::dsk:
        return diskPanelSpec(store.disk(), theme);
    case ModuleID::net:
        return networkPanelSpec(store.net());
    case ModuleID::sen:
    case ModuleID::bat:
        return placeholderSpec(module, store, state);
    default:
        return cpuPanelSpec(store.cpu(), theme);
    }
}

} // namespace kestrevane
