/*
 * Picks the function that fills a module's display model, after mapping the module to the one
 * whose reading it shows, and hands it the readings it needs from the store.
 */
#include "panels/MetricSpecBuilders.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/BatteryPanelSpec.h"
#include "panels/CpuPanelSpec.h"
#include "panels/DiskPanelSpec.h"
#include "panels/GpuPanelSpec.h"
#include "panels/MetricChartSeries.h"
#include "panels/MemoryPanelSpec.h"
#include "panels/NetworkPanelSpec.h"
#include "panels/SensorsPanelSpec.h"

namespace kestrevane {

MetricSpec metricSpecFor(ModuleID module, const MetricStore& store, const AppState& state,
                         const ViewEnvironment& environment) {
    const Theme& theme = environment.theme;
    switch (metricReadingModule(module)) {
    case ModuleID::gpu:
        return gpuPanelSpec(store.gpu(), store.sensors(), state.temperatureUnit(), theme);
    case ModuleID::mem:
        return memoryPanelSpec(store.mem(), theme);
    case ModuleID::dsk:
        return diskPanelSpec(store.disk(), theme);
    case ModuleID::net:
        return networkPanelSpec(store.net());
    case ModuleID::sen:
        return sensorsSpec(store, state, environment);
    case ModuleID::bat:
        return powerSpec(store, state, environment);
    // Besides the processor, this catches each reading module without a case above. A new module
    // needs its own case, or its panel shows processor figures with no error.
    default:
        return cpuPanelSpec(store.cpu(), theme);
    }
}

} // namespace kestrevane
