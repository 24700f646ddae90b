/*
 * Checks how the power supplies of a machine become one battery snapshot, and how the sampler
 * publishes it. Most tests pass supplies, recorded or built by hand, straight to snapshotFrom,
 * with no store or worker involved. The last two run the sampler against a store, where the first
 * reading is there when sample() returns and later ones arrive from a worker. Inputs are in the
 * millionths sysfs uses, so an energy of 50000000 is 50 Wh and a power of 6000000 is 6 W.
 */
#include "samplers/BatterySampler.h"

#include "AbsentDeviceLookCheck.h"
#include "HardwareSamplerSupport.h"
#include "core/MetricStore.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using platform::PowerSupply;

namespace {

PowerSupply mains(bool online)
{
    PowerSupply ac;
    ac.name = "AC";
    ac.type = "Mains";
    ac.online = online;
    return ac;
}

// The full and design energies are both 50 Wh, so energyNow alone sets the charge: 40000000 is 80
// %. The power's sign is passed on as given, since drivers differ in it.
PowerSupply battery(const char* status, qint64 energyNow, qint64 powerNow)
{
    PowerSupply b;
    b.name = "BAT0";
    b.type = "Battery";
    b.status = QLatin1String(status);
    b.energyNow = energyNow;
    b.energyFull = 50000000;
    b.energyFullDesign = 50000000;
    b.powerNow = powerNow;
    b.voltageNow = 12000000;
    return b;
}

} // namespace

TEST(BatterySampler, ThinkPadOnBattery)
{
    const auto s = BatterySampler::snapshotFrom(platform::PowerSupplyReader(testsupport::machineSys("laptop")).readAll());
    EXPECT_TRUE(s.present);
    EXPECT_DOUBLE_EQ(s.chargePct, 75.0);
    EXPECT_EQ(s.isOnBatteryPower, true);
    EXPECT_FALSE(s.isCharging);
    EXPECT_TRUE(s.discharging);
    EXPECT_EQ(s.stateText, "On battery");
    EXPECT_DOUBLE_EQ(s.batteryWatts, -7.421); // power_now is unsigned in sysfs; the status signs it
    EXPECT_DOUBLE_EQ(s.systemWatts, 7.421);
    EXPECT_DOUBLE_EQ(s.watts, 7.421);
    // 38.475 / 7.421 is about 5.185 hours, or 311.08 minutes, given as whole minutes.
    EXPECT_EQ(s.timeRemainingMin, 311); // 38.475 Wh at 7.421 W
    EXPECT_DOUBLE_EQ(s.healthPct, 90.0);
    EXPECT_EQ(s.cycleCount, 143);
    EXPECT_EQ(s.condition, "Normal");
    EXPECT_EQ(s.adapterWatts, 0);
    EXPECT_TRUE(s.drawingFromBattery());
}

TEST(BatterySampler, NoInternalBatteryIsNotPresent)
{
    for (const char* machine : {"desktop", "bare"}) {
        SCOPED_TRACE(machine);
        const auto s = BatterySampler::snapshotFrom(platform::PowerSupplyReader(testsupport::machineSys(machine)).readAll());
        // Comparing with a default snapshot catches any field filled in for a machine without a
        // battery. The time left is then -1, not 0, which would read as an empty battery.
        EXPECT_EQ(s, BatterySnapshot{});
        EXPECT_EQ(s.timeRemainingMin, -1);
    }
}

TEST(BatterySampler, StatesTimesAndSigns)
{
    struct Case {
        const char* what;
        std::vector<PowerSupply> supplies;
        const char* stateText;
        // Empty when neither an adapter nor the battery's status tells where the power comes from,
        // which is different from false.
        std::optional<bool> onBattery;
        bool discharging;
        int minutes;
        double batteryWatts;
    };
    PowerSupply charging = battery("Charging", 25000000, 25000000); // 25 Wh to go at 25 W
    PowerSupply chargingNegative = charging;
    chargingNegative.powerNow = -25000000; // a driver that signs the other way
    PowerSupply paused = battery("Not charging", 40000000, 0);
    // On mains both this battery and the half-full one drain at 6 W, and only the charge separates
    // "Charged" from "Plugged in · draining". Neither row has a time left, because the machine is
    // not on battery power.
    PowerSupply fullDraining = battery("Discharging", 50000000, 6000000);
    // With no adapter listed the same supply counts as on battery: 30 Wh at 6 W is 5 hours, or 300
    // minutes.
    PowerSupply halfDraining = battery("Discharging", 30000000, 6000000);
    PowerSupply unknown = battery("Unknown", 30000000, 0);
    PowerSupply driverTimes = battery("Discharging", 30000000, 6000000);
    // The energy and power alone would give 300 minutes as above, so the 120 expected shows that
    // the driver's 7200 seconds take precedence.
    driverTimes.timeToEmptySeconds = 7200;
    const Case cases[] = {
        {"charging on AC", {mains(true), charging}, "Charging", false, false, 60, 25.0},
        {"charging, negative driver sign", {mains(true), chargingNegative}, "Charging", false, false, 60, 25.0},
        // Contradiction: charging while the adapter is offline. Time left on battery, never the
        // time to full.
        {"charging while on battery", {mains(false), charging}, "On battery", true, true, 60, 25.0},
        {"paused at 80 %", {mains(true), paused}, "Charging paused", false, false, -1, 0.0},
        {"full and draining on AC", {mains(true), fullDraining}, "Charged", false, true, -1, -6.0},
        {"half and draining on AC", {mains(true), halfDraining}, "Plugged in · draining", false, true, -1, -6.0},
        {"no adapter info, unknown status", {unknown}, "Not charging", std::nullopt, false, -1, 0.0},
        {"no adapter info, discharging", {halfDraining}, "On battery", true, true, 300, -6.0},
        {"driver's own time to empty", {mains(false), driverTimes}, "On battery", true, true, 120, -6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = BatterySampler::snapshotFrom(c.supplies);
        EXPECT_EQ(s.stateText, QString::fromUtf8(c.stateText));
        EXPECT_EQ(s.isOnBatteryPower, c.onBattery);
        EXPECT_EQ(s.discharging, c.discharging);
        EXPECT_DOUBLE_EQ(s.batteryWatts, c.batteryWatts);
        // Made a std::string because == on two char pointers would compare addresses, not text. In
        // this row both possible times are 60 minutes and could not be told apart.
        if (std::string(c.what) != "charging while on battery") {
            EXPECT_EQ(s.timeRemainingMin, c.minutes);
        }
    }
    // The contradictory case: 25 Wh left at 25 W is one hour, the time to full would also be
    // one hour; make them differ to see which one is shown.
    PowerSupply odd = battery("Charging", 10000000, 20000000);
    const auto s = BatterySampler::snapshotFrom({mains(false), odd});
    EXPECT_EQ(s.timeRemainingMin, 30); // 10 Wh at 20 W; the time to full would be 120
}

TEST(BatterySampler, CurrentThresholdHealthAndAdapter)
{
    // A charge-based driver reporting current (µA) and no power: -100 mA does not count as
    // draining on AC, -101 mA does.
    for (auto [microAmps, draining] : {std::pair{-100000LL, false}, std::pair{-101000LL, true}}) {
        PowerSupply b;
        b.type = "Battery";
        // This status gives no direction, so draining has to be judged from the sign and size of
        // the current.
        b.status = "Unknown";
        b.chargeNow = 3000000;
        // 3000000 of 4000000 µAh is the 75 % expected below. Against the design charge, 4000000 of
        // 3000000 would be 133 % without the cap.
        b.chargeFull = 4000000;
        b.chargeFullDesign = 3000000; // worn "above design": capped at 100
        b.currentNow = microAmps;
        b.voltageNow = 15000000;
        const auto s = BatterySampler::snapshotFrom({mains(true), b});
        SCOPED_TRACE(microAmps);
        EXPECT_EQ(s.discharging, draining);
        EXPECT_DOUBLE_EQ(s.chargePct, 75.0);
        EXPECT_DOUBLE_EQ(s.healthPct, 100.0);
        // With no power reported, the watts come from volts times amps: 15 V at -0.1 A is -1.5 W.
        // The small tolerance allows for rounding in the product.
        EXPECT_NEAR(s.batteryWatts, 15.0 * microAmps / 1e6, 1e-9);
    }

    PowerSupply usbPd;
    usbPd.type = "USB";
    usbPd.scope = "System";
    usbPd.online = true;
    usbPd.voltageNow = 20000000;
    // The adapter's watts come from its voltage and maximum current: 20 V times 3 A is 60 W.
    usbPd.currentMax = 3000000;
    PowerSupply b = battery("Charging", 25000000, 25000000);
    b.health = "Overheat";
    b.tempTenths = 312;
    // The battery comes first here and the adapter second, the reverse of the lists above, so the
    // order of supplies must not matter. The driver's "Overheat" is expected as the condition, and
    // 312 tenths as 31.2 °C.
    const auto s = BatterySampler::snapshotFrom({b, usbPd});
    EXPECT_EQ(s.adapterWatts, 60);
    EXPECT_DOUBLE_EQ(s.adapterVolts, 20.0);
    EXPECT_DOUBLE_EQ(s.adapterAmps, 3.0);
    EXPECT_EQ(s.condition, "Overheat");
    EXPECT_DOUBLE_EQ(s.tempC, 31.2);
    EXPECT_EQ(s.adapterLabel(), "60 W · 20 V 3.0 A");
}

TEST(BatterySampler, TheFirstReadIsAwaitedAndLaterOnesPublishFromAWorker)
{
    MetricStore store;
    BatterySampler sampler(testsupport::machineSys("laptop"));
    int changed = 0;
    QObject::connect(&store, &MetricStore::batteryChanged, [&changed] { ++changed; });
    sampler.sample(store); // the first reading shows the battery at once
    EXPECT_FALSE(sampler.readInFlight());
    // One reading gives one signal, although it fills the snapshot and both histories.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(store.battery().present);
    EXPECT_EQ(store.samples(HistoryKey::charge), std::vector<double>{75.0});
    EXPECT_EQ(store.samples(HistoryKey::watts), std::vector<double>{7.421});

    sampler.sample(store);
    EXPECT_TRUE(sampler.readInFlight());
    sampler.sample(store); // one read at a time
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.readInFlight(); }));
    // Three calls leave two values, as the one made during a read started nothing. The charge is
    // the same both times and is still added, so the history holds one value per reading and not
    // only the changes.
    EXPECT_EQ(store.samples(HistoryKey::charge), (std::vector<double>{75.0, 75.0}));

    MetricStore bareStore;
    BatterySampler bare(testsupport::machineSys("bare"));
    bare.sample(bareStore);
    EXPECT_FALSE(bare.readInFlight());
    EXPECT_FALSE(bareStore.battery().present);
    // An absent battery adds nothing to the history; a zero here would look like a flat battery.
    EXPECT_TRUE(bareStore.samples(HistoryKey::charge).empty());
}

TEST(BatterySampler, AnAbsentBatteryIsLookedForEveryTenSeconds)
{
    // The folder is given from the machine's root, and the helper moves the whole of it away and
    // back, so adapters vanish along with the battery. The lambda tells the helper what counts as
    // the device being shown.
    samplertest::expectAbsentDeviceLookedForEveryTenSeconds<BatterySampler>(
        "sys/class/power_supply", [](const MetricStore& store) { return store.battery().present; });
}
