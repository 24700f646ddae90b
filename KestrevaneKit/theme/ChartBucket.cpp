/*
 * Splits a series into consecutive index ranges and reduces each to its average, extremes and
 * bounds, or copies values one to one when there are enough buckets.
 */
#include "theme/ChartBucket.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrevane {

std::vector<ChartBucket> ChartBucket::downsample(std::span<const double> values, long long count) {
    std::vector<ChartBucket> result;
    const auto n = static_cast<long long>(values.size());
    if (n == 0 || count <= 0) {
        return result;
    }
    if (count >= n) {
        result.reserve(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i) {
            const double v = values[static_cast<std::size_t>(i)];
            result.push_back(ChartBucket{v, v, v, i, i});
        }
        return result;
    }
    result.reserve(static_cast<std::size_t>(count));
    const double step = static_cast<double>(n) / static_cast<double>(count);
    for (long long i = 0; i < count; ++i) {
        // Each bound is computed from i, not accumulated, and one bucket's hi is the next one's
        // lo, so no value is lost or counted twice. Ten values in four buckets have step 2.5 and
        // cover 0-1, 2-4, 5-6 and 7-9.
        const auto lo = static_cast<long long>(std::floor(step * static_cast<double>(i)));
        const long long hi = std::min(n, static_cast<long long>(std::floor(step * static_cast<double>(i + 1))));
        if (hi <= lo) {
            continue;
        }
        double sum = 0;
        // Starting from the infinities lets the first ordinary value set both extremes, also in an
        // all-negative bucket.
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        for (long long k = lo; k < hi; ++k) {
            const double v = values[static_cast<std::size_t>(k)];
            sum += v;
            if (v < low) {
                low = v;
            }
            if (v > high) {
                high = v;
            }
        }
        result.push_back(ChartBucket{sum / static_cast<double>(hi - lo), low, high, lo, hi - 1});
    }
    return result;
}

} // namespace kestrevane
