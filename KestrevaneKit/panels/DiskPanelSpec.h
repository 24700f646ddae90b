#pragma once
// The disk panel's MetricSpec: the startup volume's capacity, throughput and IOPS, the drive's health
// verdict and lifetime writes, and one meter row per other mounted volume.
#include "core/DiskSnapshot.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"

namespace kestrevane {

MetricSpec diskPanelSpec(const DiskSnapshot& disk, const Theme& theme);

} // namespace kestrevane
