#pragma once
// The CPU panel's MetricSpec: usage with one decimal, the load averages, idle time and the busiest
// processes (100% = one core), and the cores title. The `fan`, `gpuTemp`, `power` and `diskIO`
// panels show this MetricSpec too.
#include "core/CPUSnapshot.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"

namespace kestrevane {

MetricSpec cpuPanelSpec(const CPUSnapshot& cpu, const Theme& theme);

// "Cores · 8P + 4E" on a machine with efficiency cores, "8 cores" on one with a single kind of core,
// else "Cores".
QString cpuCoresTitle(const CPUSnapshot& cpu);

// One bar of the cores section: a logical CPU's load in the colour of its kind.
struct CpuCoreBar {
    double pct = 0;          // 0…100
    QColor color;
    QString toolTip;         // "Core 3 · Performance · 64%"
    QString accessibleName;  // "Core 3, performance"
    QString accessibleValue; // "64 percent"

    friend bool operator==(const CpuCoreBar&, const CpuCoreBar&) = default;
};

// One bar per per-core load, in order; a CPU without a known kind is "Unknown" in `sub`.
std::vector<CpuCoreBar> cpuCoreBars(const CPUSnapshot& cpu, const Theme& theme);

// Whether any logical CPU is of the kind (the cores section's legend shows it then).
bool hasCoreKind(const CPUSnapshot& cpu, CPUCoreKind kind);

} // namespace kestrevane
