#pragma once
// The top of a chart's value axis, shared by the metric panels and the usage-history chart.
#include <span>

namespace kestrevane {

// A round axis top above the largest finite sample plus 10 %: p x m for the first m of 1, 1.2,
// 1.5, 2, 2.5, 3, 4, 5, 6, 8 (p a power of ten) that holds it; `floor` when that is not above it.
// Infinite and NaN samples are skipped.
double niceAxisCeiling(std::span<const double> samples, double floor);

} // namespace kestrevane
