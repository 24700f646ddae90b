/*
 * Takes the largest finite sample, adds headroom and rounds up through a table of steps.
 */
#include "theme/ChartAxis.h"

#include <array>
#include <cmath>

namespace kestrevane {

double niceAxisCeiling(std::span<const double> samples, double floor) {
    double peak = 0;
    bool found = false;
    for (const double v : samples) {
        if (std::isfinite(v) && (!found || v > peak)) {
            peak = v;
            found = true;
        }
    }
    const double target = peak * 1.1;
    if (!(target > floor)) {
        return floor;
    }
    // A peak of 130 gives target 143 and p = 100; 1, 1.2 fall short, so 1.5 makes the top 150.
    const double p = std::pow(10.0, std::floor(std::log10(target)));
    static constexpr std::array<double, 10> steps{1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8};
    for (const double m : steps) {
        if (target <= p * m) {
            return p * m;
        }
    }
    return p * 10;
}

} // namespace kestrevane
