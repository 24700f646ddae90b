#pragma once
// The latest GPU reading. Memory in GiB.
#include <QString>

namespace kestrevane {

struct GPUSnapshot {
    double util = 0;              // percent
    bool utilAvailable = false;
    double vramUsedGB = 0;
    double vramTotalGB = 0;
    bool memoryAvailable = false;
    double tempC = 0;
    double watts = 0;
    QString coreDesc;             // GPU name, optionally " · N-core"
    QString renderer;

    friend bool operator==(const GPUSnapshot&, const GPUSnapshot&) = default;
};

} // namespace kestrevane
