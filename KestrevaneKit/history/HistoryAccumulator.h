#pragma once
// The open bucket of one metric at one resolution.
#include <algorithm>
#include <optional>

namespace kestrevane {

struct HistoryAccumulator {
    double sum = 0;
    int count = 0;
    std::optional<double> peak;       // none while count is 0
    bool discontinuityBefore = false; // the bucket's first value followed a gap

    void add(double value)
    {
        sum += value;
        count += 1;
        peak = std::max(peak.value_or(value), value);
    }

    friend bool operator==(const HistoryAccumulator&, const HistoryAccumulator&) = default;
};

} // namespace kestrevane
