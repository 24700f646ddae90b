#pragma once
// The closed buckets of one resolution (ten minutes or one hour): per metric, the averages, peaks,
// break flags and close times, index-aligned. A metric is present once it has an array.
#include "core/Date.h"
#include "core/HistoryMetric.h"

#include <map>
#include <optional>
#include <vector>

namespace kestrevane {

struct HistorySeries {
    std::map<HistoryMetric, std::vector<double>> averages;
    std::map<HistoryMetric, std::vector<std::optional<double>>> peaks;
    std::map<HistoryMetric, std::vector<bool>> breaks;
    std::map<HistoryMetric, std::vector<Date>> times;

    friend bool operator==(const HistorySeries&, const HistorySeries&) = default;
};

// What history.json holds.
struct HistoryPersisted {
    HistorySeries day;  // "buf24h", "times24h", "peaks24h", "breaks24h"
    HistorySeries week; // "buf7d", "times7d", "peaks7d", "breaks7d"
    std::optional<bool> closedCleanly;

    friend bool operator==(const HistoryPersisted&, const HistoryPersisted&) = default;
};

} // namespace kestrevane
