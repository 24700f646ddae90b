/*
 * Decides from the store's current state which histories a panel charts, on what axis, and what it
 * says when there is no reading. The functions that take a module first map it through
 * metricReadingModule, so the fan panel is answered as the sensors and the power panel as the
 * battery. Modules without a case of their own fall through to defaults: the standard series,
 * available, chart shown.
 */
#include "panels/MetricChartSeries.h"

#include "core/MetricStore.h"
#include "panels/BatterySections.h"
#include "panels/PanelTexts.h"
#include "theme/ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrevane {

// With a floor of 100, a peak of 80 gives 92 and the floor stays, while a peak of 200 gives 230.
// NaN and infinite samples are skipped so that one bad reading cannot ruin the axis.
double headroomCeiling(std::span<const double> samples, double floor) {
    double top = floor;
    for (const double v : samples) {
        if (std::isfinite(v)) {
            top = std::max(top, 1.15 * v);
        }
    }
    return top;
}

std::pair<double, double> chartDomain(std::span<const double> samples) {
    std::optional<double> lowest;
    for (const double v : samples) {
        if (std::isfinite(v) && (!lowest || v < *lowest)) {
            lowest = v;
        }
    }
    double lower = 30;
    if (lowest && *lowest < 30) {
        // Rounds down to whole tens: 27.4 gives 20. A sample of -3 would give -10, which is raised
        // to 0.
        lower = std::max(std::floor(*lowest / 10) * 10, 0.0);
    }
    return {lower, niceAxisCeiling(samples, 100)};
}

ModuleID metricReadingModule(ModuleID module) {
    switch (module) {
    case ModuleID::fan:
    case ModuleID::gpuTemp:
        return ModuleID::sen;
    case ModuleID::power:
        return ModuleID::bat;
    case ModuleID::diskIO:
        return ModuleID::dsk;
    default:
        return module;
    }
}

MetricChartSeries metricChartSeries(ModuleID module, const MetricStore& store) {
    MetricChartSeries series;
    switch (metricReadingModule(module)) {
    case ModuleID::cpu:
        // The primary series stays at its defaults, the cpu history on 0 to 100. A second line is
        // added only when there is at least one efficiency core.
        if (store.cpu().eCores >= 1) {
            series.secondaryKey = HistoryKey::cpuEfficiency;
            series.secondaryMax = 100;
        }
        break;
    case ModuleID::gpu:
        series.primaryKey = HistoryKey::gpu;
        break;
    case ModuleID::mem:
        series.primaryKey = HistoryKey::mem;
        break;
    case ModuleID::dsk: {
        // Reads and writes are pooled before the ceiling is computed, so both lines share one
        // scale and their heights can be compared.
        std::vector<double> both = store.samples(HistoryKey::dskR);
        const std::vector<double> writes = store.samples(HistoryKey::dskW);
        both.insert(both.end(), writes.begin(), writes.end());
        const double top = niceAxisCeiling(both, 320);
        series.primaryKey = HistoryKey::dskR;
        series.primaryMax = top;
        series.secondaryKey = HistoryKey::dskW;
        series.secondaryMax = top;
        break;
    }
    case ModuleID::net: {
        // Each direction gets its own headroom and the larger top serves both: peaks of 400 down
        // and 50 up give 460 and 100, so 460.
        const double top = std::max(headroomCeiling(store.samples(HistoryKey::dn), 100),
                                    headroomCeiling(store.samples(HistoryKey::up), 100));
        series.primaryKey = HistoryKey::dn;
        series.primaryMax = top;
        series.secondaryKey = HistoryKey::up;
        series.secondaryMax = top;
        break;
    }
    case ModuleID::sen: {
        const auto [lower, upper] = chartDomain(store.samples(HistoryKey::tmp));
        series.primaryKey = HistoryKey::tmp;
        series.primaryMax = upper;
        series.primaryMin = lower;
        // Sensor samples count as two seconds apart, unlike the default of one, so the chart's
        // time scale must be told.
        series.secondsPerSample = 2;
        break;
    }
    case ModuleID::bat:
        series.primaryKey = HistoryKey::watts;
        series.primaryMax = niceAxisCeiling(store.samples(HistoryKey::watts), 30);
        break;
    default:
        break;
    }
    return series;
}

bool metricIsAvailable(ModuleID module, const MetricStore& store) {
    switch (metricReadingModule(module)) {
    case ModuleID::cpu:
        return store.cpu().usageAvailable;
    case ModuleID::gpu:
        return store.gpu().utilAvailable;
    case ModuleID::dsk:
        // A disk total of zero means there is no disk reading to show.
        return store.disk().totalGB > 0;
    case ModuleID::sen:
        return store.sensors().cpuTempAvailable;
    case ModuleID::bat:
        return store.battery().present;
    default:
        return true;
    }
}

bool metricChartShown(ModuleID module, const MetricStore& store, HelperConnectionState helper) {
    switch (metricReadingModule(module)) {
    case ModuleID::bat:
        return showsPowerChart(store.battery(), helper, store.samples(HistoryKey::watts).size());
    case ModuleID::dsk:
        return store.disk().ioAvailable;
    default:
        return true;
    }
}

QString metricUnavailableMessage(ModuleID module, const MetricStore& store) {
    using namespace paneltexts;
    switch (metricReadingModule(module)) {
    case ModuleID::gpu:
        return QString::fromUtf8(unavailableGPU);
    case ModuleID::dsk:
        return QString::fromUtf8(unavailableDisk);
    case ModuleID::sen:
        // Checked before the fan count, so that a count still at zero during discovery is not
        // reported as a computer without fans. The test below uses the unmapped module, because
        // after mapping, the fan panel looks like any other sensor panel.
        if (store.sensors().discovering) {
            return QString::fromUtf8(readingSensors);
        }
        // Opened from the fan item, a computer without fans says so, as the item does.
        return QString::fromUtf8(module == ModuleID::fan && store.sensors().fanCount < 1 ? noFansPanel
                                                                                          : unavailableSensors);
    case ModuleID::bat:
        return QString::fromUtf8(store.peripherals().empty() ? noBatteryNoDevices : noBattery);
    default:
        return QString::fromUtf8(unavailableReading);
    }
}

} // namespace kestrevane
