#pragma once
// Disk activity as the helper reports it.
#include <optional>

namespace kestrevane {

struct HelperDiskMetrics {
    double readMBs = 0;   // MB per second
    double writeMBs = 0;  // MB per second
    double iops = 0;      // operations per second
    std::optional<bool> smartOK;
    std::optional<bool> ioAvailable;

    friend bool operator==(const HelperDiskMetrics&, const HelperDiskMetrics&) = default;
};

} // namespace kestrevane
