#pragma once
// The CPU panel's spec: usage with one decimal, the load averages, idle time and the busiest
// processes (100% = one core), and the cores title. The `fan`, `gpuTemp`, `power` and `diskIO`
// panels show this spec too.
#include "core/CPUSnapshot.h"
#include "panels/MetricSpec.h"
#include "theme/Theme.h"

namespace kestrevane {

MetricSpec cpuPanelSpec(const CPUSnapshot& cpu, const Theme& theme);

// "Cores · 8P + 4E" when either count is known, else "Cores".
QString cpuCoresTitle(const CPUSnapshot& cpu);

} // namespace kestrevane
