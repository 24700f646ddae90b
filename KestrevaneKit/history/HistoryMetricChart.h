#pragma once
// How a history metric is charted: its vertical range and its colour.
#include "core/HistoryMetric.h"
#include "core/Theme.h"

#include <QColor>
#include <span>
#include <utility>

namespace kestrevane {

// (lower, upper) of a chart of `metric` over `values`: percentages 0…100; the others from their
// lower bound and upper floor, the top rounded up by niceAxisCeiling, the bottom lowered in steps
// of 5 (never below 0) when a value lies under the lower bound. Non-finite values are ignored.
std::pair<double, double> chartRange(HistoryMetric metric, std::span<const double> values);

// The metric's colour: its module's accent under the expressive skin, the theme's accent otherwise.
QColor metricColour(HistoryMetric metric, const Theme& theme);

} // namespace kestrevane
