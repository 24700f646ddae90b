/*
 * Groups the readings of the helper's sources under one timestamp, as a plain value. Equality
 * covers the timestamp too, so two samples with the same readings taken at different times are
 * unequal.
 */
#pragma once
// One complete sample of the helper.
#include "contract/HelperBatteryMetrics.h"
#include "contract/HelperDiskMetrics.h"
#include "contract/HelperGPUMetrics.h"
#include "contract/HelperNowPlayingMetrics.h"
#include "contract/HelperSensorsMetrics.h"

namespace kestrevane {

struct HelperMetrics {
    double sampledAt = 0;  // seconds since 1970-01-01 00:00:00 UTC
    HelperDiskMetrics disk;
    HelperBatteryMetrics battery;
    HelperSensorsMetrics sensors;
    HelperGPUMetrics gpu;
    HelperNowPlayingMetrics nowPlaying;

    friend bool operator==(const HelperMetrics&, const HelperMetrics&) = default;
};

} // namespace kestrevane
