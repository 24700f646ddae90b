#pragma once
// The two records of the battery history: one unplugged period and one day's battery health.
#include "core/Date.h"

namespace kestrevane {

// One unplugged period: a continuous stretch of observed battery-powered use. Identified by
// `startedAt`. `activeSeconds` equals endedAt − startedAt and `chargeUsed` equals
// startCharge − endCharge up to rounding; both are still kept.
struct BatterySession {
    Date startedAt;
    Date endedAt;
    double activeSeconds = 0;  // seconds of observed battery-powered use
    double chargeUsed = 0;     // percentage points used
    double startCharge = 0;    // percent at startedAt
    double endCharge = 0;      // percent at endedAt

    friend bool operator==(const BatterySession&, const BatterySession&) = default;
};

// One calendar day's battery health. Identified by `date`, the start of the day in local time.
struct BatteryHealthPoint {
    Date date;
    double health = 0;  // percent
    int cycles = 0;

    friend bool operator==(const BatteryHealthPoint&, const BatteryHealthPoint&) = default;
};

} // namespace kestrevane
