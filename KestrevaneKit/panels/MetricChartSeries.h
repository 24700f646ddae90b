#pragma once
// What a metric panel charts for its module, whether the module's reading can be shown, and the
// axis rules of its chart. Pure functions of the store.
#include "core/HelperStatus.h"
#include "core/HistoryKey.h"
#include "core/ModuleID.h"

#include <QString>

#include <optional>
#include <span>
#include <utility>

namespace kestrevane {

class MetricStore;

struct MetricChartSeries {
    HistoryKey primaryKey = HistoryKey::cpu;
    double primaryMax = 100;
    std::optional<HistoryKey> secondaryKey;
    double secondaryMax = 0;
    double primaryMin = 0;
    double secondsPerSample = 1;

    bool hasSecondary() const { return secondaryKey.has_value(); }
    friend bool operator==(const MetricChartSeries&, const MetricChartSeries&) = default;
};

// The sensors' axis: lower = 30, or the lowest finite sample's tens (not below 0) when that is
// under 30; upper = niceAxisCeiling with floor 100.
std::pair<double, double> chartDomain(std::span<const double> samples);

// An axis top with headroom: 1.15 x the largest finite sample, but `floor` (positive) when that
// is no larger or there is no finite sample.
double headroomCeiling(std::span<const double> samples, double floor);

// The module whose reading a panel shows: the fan speed and GPU temperature panels show the
// sensors', the power draw panel the battery's, the disk activity panel the disk's; every other
// module its own. The functions below and the panel's builder answer for that module.
ModuleID metricReadingModule(ModuleID module);

MetricChartSeries metricChartSeries(ModuleID module, const MetricStore& store);

// Whether the module's reading can be shown.
bool metricIsAvailable(ModuleID module, const MetricStore& store);

// Whether the module's history chart is shown (in every layout). The battery's power chart also
// depends on where the power readings come from (`helper`).
bool metricChartShown(ModuleID module, const MetricStore& store,
                      HelperConnectionState helper = HelperConnectionState::builtIn);

// The line shown in place of the layout while the reading is unavailable.
QString metricUnavailableMessage(ModuleID module, const MetricStore& store);

} // namespace kestrevane
