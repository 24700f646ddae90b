#pragma once
// The memory panel's MetricSpec: memory in use by kind against the total, pressure and its level, swap
// and paging activity, and the apps with the largest footprint.
#include "core/MemSnapshot.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"

namespace kestrevane {

MetricSpec memoryPanelSpec(const MemSnapshot& mem, const Theme& theme);

// The pressure level in words: "normal", "warning", "critical".
QString memoryPressureLevelText(MemoryPressureLevel level);

// Swap traffic of at least 1000 bytes per second either way.
bool isSwappingNow(const MemSnapshot& mem);

} // namespace kestrevane
