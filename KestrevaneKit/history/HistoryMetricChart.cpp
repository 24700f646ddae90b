/*
 * Chooses the vertical scale and the colour of a history chart from its metric; the values can
 * only widen the scale of metrics without a fixed 0 to 100 range.
 */
#include "history/HistoryMetricChart.h"

#include "core/ModuleID.h"
#include "core/OKLCH.h"
#include "theme/ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrevane {

std::pair<double, double> chartRange(HistoryMetric metric, std::span<const double> values)
{
    double lower = 0;
    double floor = 0;
    switch (metric) {
    case HistoryMetric::cpuTemp: lower = 30; floor = 100; break;
    case HistoryMetric::download:
    case HistoryMetric::upload: lower = 0; floor = 8000; break;
    case HistoryMetric::diskRead: lower = 0; floor = 320; break;
    default: return {0, 100};
    }
    double smallest = std::numeric_limits<double>::infinity();
    bool any = false;
    for (double value : values) {
        if (std::isfinite(value)) {
            smallest = std::min(smallest, value);
            any = true;
        }
    }
    if (!any)
        return {lower, floor};
    const double upper = niceAxisCeiling(values, floor);
    // A CPU temperature of 27 gives floor((27 - 5) / 5) * 5 = 20. At least 5 units therefore stay
    // free below the smallest value, until the clamp at 0 takes over.
    if (lower > smallest)
        lower = std::max(0.0, std::floor((smallest - 5) / 5) * 5);
    return {lower, upper};
}

QColor metricColour(HistoryMetric metric, const Theme& theme)
{
    if (theme.skin == Skin::expressive)
        return accentColor(colourModule(metric));
    return theme.accent;
}

} // namespace kestrevane
