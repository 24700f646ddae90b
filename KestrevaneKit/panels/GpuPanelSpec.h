#pragma once
// The GPU panel's MetricSpec: utilisation, GPU memory in use out of the budget, temperature (the GPU's
// own, else the sensors' GPU reading) and power.
#include "core/GPUSnapshot.h"
#include "core/SensorsSnapshot.h"
#include "core/TemperatureUnit.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"

namespace kestrevane {

MetricSpec gpuPanelSpec(const GPUSnapshot& gpu, const SensorsSnapshot& sensors, TemperatureUnit unit,
                        const Theme& theme);

} // namespace kestrevane
