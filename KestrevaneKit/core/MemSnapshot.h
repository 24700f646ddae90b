#pragma once
// The latest memory reading. Sizes are GiB (bytes x 2^-30), shares are percent.
#include "core/MemoryPressureLevel.h"
#include "core/NamedValue.h"
#include <optional>
#include <vector>

namespace kestrevane {

struct MemSnapshot {
    double usedGB = 0;        // total less what is available (= wired + app + compressed)
    double wiredGB = 0;
    double compressedGB = 0;
    double appGB = 0;         // anonymous memory less purgeable
    double cachedGB = 0;      // purgeable plus file-backed
    double freeGB = 0;
    double pressurePct = 0;
    double swapUsedGB = 0;
    double swapTotalGB = 0;   // 0 when no swap is configured
    double totalGB = 0;
    MemoryPressureLevel pressureLevel = MemoryPressureLevel::normal;
    double usedPct = 0;
    bool pressureAvailable = false; // the figures come from a successful statistics read
    std::vector<NamedValue> perApp; // at most 3 largest processes, GiB
    // Bytes per second; all four present or all absent.
    std::optional<double> swapInRate;
    std::optional<double> swapOutRate;
    std::optional<double> pageInRate;
    std::optional<double> pageOutRate;

    friend bool operator==(const MemSnapshot&, const MemSnapshot&) = default;
};

} // namespace kestrevane
