#include "panels/MetricSpecBuilders.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/BatteryPanelSpec.h"
#include "panels/ChartValueFormatters.h"
#include "panels/MetricChartSeries.h"
#include "panels/PanelTexts.h"
#include "panels/SensorsPanelSpec.h"
#include "core/SafeRounding.h"

namespace kestrevane {

namespace {

// PLACEHOLDER formatters per module: the chart readout texts the module panels will use.
void setFormatters(MetricSpec& spec, ModuleID module, const AppState& state) {
    using namespace paneltexts;
    switch (module) {
    case ModuleID::dsk:
        spec.fmt = [](double v) { return diskRateText(QString::fromUtf8(readPrefix), v); };
        spec.fmt2 = [](double v) { return diskRateText(QString::fromUtf8(writePrefix), v); };
        break;
    case ModuleID::net:
        spec.fmt = [](double v) { return networkRateText(QString::fromUtf8(downPrefix), v); };
        spec.fmt2 = [](double v) { return networkRateText(QString::fromUtf8(upPrefix), v); };
        break;
    case ModuleID::sen: {
        const TemperatureUnit unit = state.temperatureUnit();
        spec.fmt = [unit](double v) { return temperatureText(unit, v); };
        spec.fmt2 = spec.fmt;
        break;
    }
    case ModuleID::bat:
        spec.fmt = &wattsText;
        spec.fmt2 = &wattsText;
        break;
    case ModuleID::cpu:
        spec.fmt = &percentText;
        spec.fmt2 = &efficiencyPercentText;
        break;
    default:
        spec.fmt = &percentText;
        spec.fmt2 = &percentText;
        break;
    }
}

} // namespace

MetricSpec metricSpecFor(ModuleID module, const MetricStore& store, const AppState& state,
                         const ViewEnvironment& environment) {
    switch (module) {
    case ModuleID::sen: return sensorsSpec(store, state, environment);
    case ModuleID::bat: return powerSpec(store, state, environment);
    default: break;
    }
    // PLACEHOLDER: a generic spec that shows the newest charted figure.
    MetricSpec spec;
    setFormatters(spec, module, state);
    const MetricChartSeries series = metricChartSeries(module, store);
    const std::vector<double> samples = store.recentSamples(series.primaryKey, 1);
    spec.big = samples.empty() ? noValueText() : spec.fmt(samples.back());
    return spec;
}

} // namespace kestrevane
