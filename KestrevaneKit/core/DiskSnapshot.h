#pragma once
// The latest disk reading: mounted volumes, activity rates and the startup volume's capacity.
#include "core/VolumeInfo.h"
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane {

struct DiskSnapshot {
    std::vector<VolumeInfo> volumes; // mounted local volumes, startup volume first
    double readMBs = 0;              // MB/s (10^6 bytes per second)
    double writeMBs = 0;
    bool ioAvailable = false;        // the rates come from two counter samples
    double usedGB = 0;               // startup volume, GB (10^9 bytes)
    double freeGB = 0;
    double totalGB = 0;
    double usedPct = 0;
    double iops = 0;                 // read plus write operations per second
    std::optional<bool> smartOK;     // absent when unknown
    QString volume;                  // name of the startup volume
    double writtenLifetimeTB = 0;

    friend bool operator==(const DiskSnapshot&, const DiskSnapshot&) = default;
};

} // namespace kestrevane
