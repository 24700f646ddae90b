#pragma once
// The store's readings as the helper contract sends them. Units are the snapshots' own (MB/s,
// GiB for GPU memory, degrees Celsius, watts); dates become seconds since 1970. Figures the
// snapshot marks as not read are left out rather than sent as zero.
#include "contract/HelperBatteryMetrics.h"
#include "contract/HelperDiskMetrics.h"
#include "contract/HelperGPUMetrics.h"
#include "contract/HelperMetrics.h"
#include "contract/HelperNowPlayingMetrics.h"
#include "contract/HelperSensorsMetrics.h"
#include "core/BatterySnapshot.h"
#include "core/DiskSnapshot.h"
#include "core/GPUSnapshot.h"
#include "core/NowPlayingSnapshot.h"
#include "core/SensorsSnapshot.h"

namespace kestrevane {

class MetricStore;

HelperDiskMetrics helperDiskMetrics(const DiskSnapshot& disk);
// The power-source flag, system watts and adapter figures are not sent.
HelperBatteryMetrics helperBatteryMetrics(const BatterySnapshot& battery);
HelperSensorsMetrics helperSensorsMetrics(const SensorsSnapshot& sensors);
// The temperature is the sensors' GPU figure, not the GPU snapshot's own.
HelperGPUMetrics helperGPUMetrics(const GPUSnapshot& gpu, const SensorsSnapshot& sensors);
// `available` only when the snapshot says so and Now Playing is served at all.
HelperNowPlayingMetrics helperNowPlayingMetrics(const NowPlayingSnapshot& nowPlaying, bool includesNowPlaying);

// One complete record from the store's disk, battery, sensors, GPU and Now Playing readings.
HelperMetrics helperMetrics(const MetricStore& store, double sampledAt, bool includesNowPlaying);

} // namespace kestrevane
