#pragma once
// What the sampling loop needs of the battery history store: one record per tick.
#include "core/BatterySnapshot.h"
#include "core/Date.h"

namespace kestrevane {

class BatteryHistorySink {
public:
    virtual ~BatteryHistorySink() = default;
    // Called once per tick with the tick's battery reading and time, before the drain update.
    virtual void record(const BatterySnapshot& battery, const Date& now) = 0;
};

} // namespace kestrevane
