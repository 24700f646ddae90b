#pragma once
// The latest processor reading: usage overall and per logical CPU, topology, load, processes.
#include "core/CPUCoreKind.h"
#include "core/NamedValue.h"
#include <QString>
#include <array>
#include <vector>

namespace kestrevane {

struct CPUSnapshot {
    double total = 0;               // mean usage of all logical CPUs, percent
    double efficiencyShare = 0;     // part of `total` from efficiency cores, percent
    bool usageAvailable = false;    // computed from two successive tick counts
    std::vector<double> perCore;    // usage percent per logical CPU
    std::vector<CPUCoreKind> coreKinds; // kind per logical CPU; empty when unknown
    int pCores = 0;
    int eCores = 0;
    std::array<double, 3> load{};   // 1-, 5- and 15-minute load averages
    double uptimeSeconds = 0;
    int processCount = 0;
    int threadCount = 0;
    bool threadCountPartial = false; // the counts are lower bounds
    bool priming = false;           // a tick baseline exists but no usage was computed yet
    QString chip;
    QString coreDesc;               // e.g. "8-core"
    std::vector<NamedValue> topProcesses; // at most 4, CPU percent (100 = one busy core)
    QString topProcessesNote;

    friend bool operator==(const CPUSnapshot&, const CPUSnapshot&) = default;
};

} // namespace kestrevane
