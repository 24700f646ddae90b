// Live: the battery, sensors, GPU and peripheral samplers on this machine's own /sys and system
// bus. They only check that every reading comes back, available or cleanly unavailable.
#include "samplers/BatterySampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"

#include "HardwareSamplerSupport.h"
#include "core/MetricStore.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(LiveHardwareSamplers, ReadThisMachineWithoutFailing)
{
    MetricStore store;
    BatterySampler battery;
    SensorsSampler sensors;
    GPUSampler gpu;
    PeripheralBatterySampler peripherals;
    for (int tick = 0; tick < 3; ++tick) {
        // The store's clock is set by hand to 0, 1 and 2 s, however fast the loop really runs.
        store.setMonotonicNow(tick);
        battery.sample(store);
        sensors.sample(store);
        gpu.sample(store);
        peripherals.sample(store);
        // Each tick's background work must end before the next tick starts; the sensors alone have
        // three kinds of it. Processing events here also delivers the results, and a wait beyond 5
        // s ends the test.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !battery.readInFlight() && !sensors.readInFlight() && !sensors.driveReadInFlight()
                && !sensors.enumerationInFlight() && !gpu.readInFlight() && !peripherals.reading();
        }));
    }
    const BatterySnapshot& b = store.battery();
    if (!b.present) {
        // Without a battery the whole snapshot must equal the default, so no field may carry a
        // leftover figure.
        EXPECT_EQ(b, BatterySnapshot{});
    } else {
        EXPECT_GE(b.chargePct, 0);
        EXPECT_LE(b.chargePct, 100);
    }
    const SensorsSnapshot& s = store.sensors();
    // Three settled ticks must be enough for sensor discovery to finish.
    EXPECT_FALSE(s.discovering);
    EXPECT_TRUE(s.thermalPressure == "nominal" || s.thermalPressure == "fair" || s.thermalPressure == "serious"
                || s.thermalPressure == "critical");
    if (!s.cpuTempAvailable) {
        EXPECT_EQ(s.cpuTempC, 0);
    }
    const GPUSnapshot& g = store.gpu();
    if (!g.utilAvailable) {
        EXPECT_EQ(g.util, 0);
    }
    for (const PeripheralBattery& p : store.peripherals()) {
        // A listed peripheral must have a percentage; the assertion also guards the dereference
        // below.
        ASSERT_TRUE(p.percent.has_value());
        EXPECT_LE(*p.percent, 100);
    }
}
