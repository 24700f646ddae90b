/*
 * Checks the sensors sampler from key discovery to the published snapshot and its history.
 * Discovery finds the keys, a pass reads their values, and separate reads bring drive temperatures
 * and the thermal state; makeSnapshot() combines what has been applied so far. Most tests call
 * these steps directly in the calling thread, with a hand-moved clock and a prepared or temporary
 * sysfs tree. Two go through sample(), where workers do the reading and a later sample() publishes
 * what they delivered.
 */
#include "samplers/SensorsSampler.h"

#include "HardwareSamplerSupport.h"
#include "core/MetricStore.h"
#include "history/HistoryMetricSource.h"
#include "platform/SysfsTreeBuilder.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using testsupport::machineSys;
using Role = SensorCatalog::Role;

namespace {

// Runs discovery, one pass and one drive read in the calling thread, as the workers would.
void runOnce(SensorsSampler& sampler, const QString& sys)
{
    const auto conn = smc::Connection::open(sys);
    std::atomic<bool> cancelled{false};
    auto discovery = SensorsSampler::discoverSensors(conn.get(), cancelled);
    // Copies, because finishDiscovery() takes the discovery by move and the pass still needs the
    // three lists afterwards.
    const auto named = discovery.named;
    const auto temps = discovery.temps;
    const auto fans = discovery.fans;
    sampler.finishDiscovery(std::move(discovery));
    sampler.applyPass(SensorsSampler::readPass(conn.get(), named, temps, fans));
    // Both flags say that external drives are included, so the result counts as a complete list.
    sampler.applyDriveTemperatures(DriveTemperatures::read(true, sys), true);
}

QStringList readingLines(const SensorsSnapshot& s)
{
    QStringList out;
    for (const auto& r : s.readings) {
        // arg() prints a double with six significant digits, which hides the rounding of
        // single-precision values: 38.85f appears as 38.85.
        out << QStringLiteral("%1|%2|%3").arg(r.id, r.name).arg(r.value);
    }
    return out;
}

} // namespace

TEST(SensorsSampler, LaptopReadingsFromTheKeyLayer)
{
    // The clock stands still unless a test moves it, so no held value can expire by accident.
    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(machineSys("laptop"), clock);
    runOnce(sampler, machineSys("laptop"));
    const SensorsSnapshot s = sampler.makeSnapshot();

    EXPECT_TRUE(s.cpuTempAvailable);
    // Cores: 57, 61, 55, 59 (performance) and 48 … 51.5 (efficiency, 0.5 apart).
    const double expectedMean = (57 + 61 + 55 + 59 + (48 + 51.5) / 2 * 8) / 12.0;
    // The sum is 232 for the performance cores plus 49.75 * 8 = 398 for the others, and 630 / 12 =
    // 52.5. A tolerance is needed because the key layer delivers floats.
    EXPECT_NEAR(s.cpuTempC, expectedMean, 1e-4);
    EXPECT_DOUBLE_EQ(s.cpuHottestC, 61);
    // Without a GPU the temperature stays 0.
    EXPECT_EQ(s.gpuTempC, 0);
    EXPECT_EQ(s.fanRPMs, std::vector<int>{2950});
    EXPECT_EQ(s.fanCount, 1);
    EXPECT_FALSE(s.discovering);
    // The SSD comes before Wi-Fi. Its temperature also appears among the drive readings below,
    // from the separate drive read.
    ASSERT_EQ(s.extra.size(), 2u);
    EXPECT_EQ(s.extra[0].name, "SSD");
    EXPECT_NEAR(s.extra[0].value, 38.85, 1e-4);
    EXPECT_EQ(s.extra[1].name, "Wi-Fi");
    EXPECT_EQ(s.extra[1].detail, "°C");

    const QStringList lines = readingLines(s);
    EXPECT_TRUE(lines.contains("Tc00|CPU Package|58"));
    EXPECT_TRUE(lines.contains("Te00|CPU Efficiency Core 1|48"));
    EXPECT_TRUE(lines.contains("fan0|Fan|2950"));
    EXPECT_TRUE(lines.contains("drive-nvme0n1|SAMSUNG MZVL2512HCJQ-00BL7|38.85"));
    EXPECT_EQ(lines.filter("cpu-average").size(), 1);
    // Averages and drives count as temperatures; the fan and voltage do not.
    EXPECT_EQ(s.sensorCount, static_cast<int>(s.readings.size()) - 2);

    // Sections follow a fixed order, with drives before fans and the voltages last on this
    // machine.
    const auto sections = s.readingsBySection();
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[1].first, SensorReading::Section::drives);
    EXPECT_EQ(sections[2].first, SensorReading::Section::fans);
    EXPECT_EQ(sections[3].second.front().name, "Battery Voltage");
}

TEST(SensorsSampler, DesktopReadingsFansAndDrivesInIdOrder)
{
    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(machineSys("desktop"), clock);
    runOnce(sampler, machineSys("desktop"));
    const SensorsSnapshot s = sampler.makeSnapshot();

    EXPECT_DOUBLE_EQ(s.cpuTempC, (48.25 + 50.5) / 2); // the CCDs, not Tctl
    // The package reads 54.125 on this machine, so a Tctl counted as a core would show up here as
    // the hottest one.
    EXPECT_DOUBLE_EQ(s.cpuHottestC, 50.5);
    EXPECT_DOUBLE_EQ(s.gpuTempC, (52 + 61) / 2.0);   // edge and junction; memory is its own
    EXPECT_EQ(s.fanRPMs, (std::vector<int>{1210, 1123, 856}));
    const QStringList lines = readingLines(s);
    // Fan lines keep the index order of their keys, which is also how fanRPMs is arranged.
    EXPECT_EQ(lines.filter("fan"), (QStringList{"fan0|Fan 1|1210", "fan1|Fan 2|1123", "fan2|Fan 3|856"}));
    EXPECT_EQ(lines.filter("drive-"),
              (QStringList{"drive-sda|Samsung SSD 870|31", "drive-sdb|WDC WD40EFRX-68N|36"}));
    EXPECT_TRUE(lines.contains("Pw00|GPU Power|45"));
    for (const auto& r : s.readings) {
        if (r.id == "fan0") {
            EXPECT_EQ(r.maximum, 3300.0);
        }
        if (r.id == "fan1") {
            // A missing maximum stays empty instead of becoming 0.
            EXPECT_FALSE(r.maximum.has_value());
        }
    }
    // The SATA drives appear as drive readings only, so they add no SSD entry here.
    EXPECT_TRUE(s.extra.empty());
}

TEST(SensorsSampler, BareMachineIsCleanlyUnavailable)
{
    MetricStore store;
    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(machineSys("bare"), clock);
    sampler.sample(store);
    // The first sample() starts a drive read in the background. Only the second one, after that
    // read has ended, can show the final state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.driveReadInFlight(); }));
    sampler.sample(store);
    const SensorsSnapshot& s = store.sensors();
    EXPECT_FALSE(s.discovering);
    EXPECT_FALSE(s.cpuTempAvailable);
    EXPECT_TRUE(s.readings.empty());
    EXPECT_EQ(s.sensorCount, 0);
    EXPECT_EQ(s.fanCount, 0);
    EXPECT_EQ(s.thermalPressure, "nominal");
    // With no value ever read there is no reading time, and no 0 may enter the history as if it
    // were a temperature.
    EXPECT_FALSE(s.readingAt.has_value());
    EXPECT_TRUE(store.samples(HistoryKey::tmp).empty());
    // No reading will ever come: Usage History says so at once, in the Sensors panel's words.
    EXPECT_EQ(historyUnavailableText(HistoryMetric::cpuTemp, store),
              std::optional<QString>(QStringLiteral("Temperatures aren't available on this computer.")));
}

TEST(SensorsSampler, WorkersDiscoverThenPassThenPublishAndPushOnce)
{
    MetricStore store;
    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(machineSys("desktop"), clock);
    sampler.sample(store);
    EXPECT_TRUE(store.sensors().discovering);
    EXPECT_TRUE(store.sensors().readings.empty());
    // Discovery and the drive read finish independently, so both have to be awaited.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sampler.discoveryDone() && !sampler.driveReadInFlight(); }));

    sampler.sample(store); // counter 1 after discovery: the first pass starts
    EXPECT_TRUE(sampler.readInFlight());
    EXPECT_TRUE(store.sensors().discovering);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.readInFlight(); }));
    sampler.sample(store); // counter 2: no pass, the applied one is published
    EXPECT_FALSE(sampler.readInFlight());
    const SensorsSnapshot& s = store.sensors();
    EXPECT_FALSE(s.discovering);
    EXPECT_TRUE(s.cpuTempAvailable);
    EXPECT_TRUE(s.readingAt.has_value());
    // The history holds one entry although sample() has run three times: an entry belongs to a
    // delivered pass, not to a call.
    EXPECT_EQ(store.samples(HistoryKey::tmp), std::vector<double>{s.cpuTempC});
    EXPECT_EQ(store.samples(HistoryKey::tmpHot), std::vector<double>{50.5});
    // Three fans give a single history value; here 1210 is both the first and the highest speed.
    EXPECT_EQ(store.samples(HistoryKey::fan), std::vector<double>{1210});
    EXPECT_EQ(store.samples(HistoryKey::gpuTmp).size(), 1u);

    sampler.sample(store); // counter 3: next pass; nothing new pushed before it lands
    EXPECT_EQ(store.samples(HistoryKey::tmp).size(), 1u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.readInFlight(); }));
    // Counter 4 publishes the second pass, which adds the second entry.
    sampler.sample(store);
    EXPECT_EQ(store.samples(HistoryKey::tmp).size(), 2u);
}

TEST(SensorsSampler, LastGoodValueHoldsTenSecondsOnTheMonotonicClock)
{
    auto clock = std::make_shared<testsupport::ManualClock>();
    // The bare machine contributes nothing itself, so only the passes built here supply values.
    SensorsSampler sampler(machineSys("bare"), clock);
    const SensorCatalog::Key core{"Tp00", Role::performanceCore, "CPU Core 1"};
    const SensorCatalog::Key other{"Tp01", Role::performanceCore, "CPU Core 2"};
    // The second core has a value in every pass, so each pass succeeds as a whole and only Tp00
    // has to be held.
    sampler.applyPass({{{core, 60.0}, {other, 50.0}}, {}, {}, {}, {}, {}});

    // Exactly 10 s after the last good value, which still counts as fresh enough.
    clock->monotonic += 10;
    clock->wall -= 3600; // the wall clock set back changes nothing
    sampler.applyPass({{{core, std::nullopt}, {other, 52.0}}, {}, {}, {}, {}, {}});
    auto s = sampler.makeSnapshot();
    EXPECT_EQ(readingLines(s).filter("Tp00"), QStringList{"Tp00|CPU Core 1|60"});

    // Now 10.5 s after the real reading of 60. Showing the held value at 10 s must not restart its
    // time, or only 0.5 s would have passed and the line would stay.
    clock->monotonic += 0.5;
    sampler.applyPass({{{core, std::nullopt}, {other, 53.0}}, {}, {}, {}, {}, {}});
    s = sampler.makeSnapshot();
    EXPECT_TRUE(readingLines(s).filter("Tp00").isEmpty());
    // The expired core leaves the average too, so only 53 remains.
    EXPECT_DOUBLE_EQ(s.cpuTempC, 53);
}

TEST(SensorsSampler, ReadPassKeepsValuesInsideTheirRoleWindow)
{
    testsupport::SysfsTree tree;
    // A rejected value does not remove its key: the pass still lists it, with nullopt in place of
    // the number.
    struct Case {
        const char* file;
        const char* raw;
        const char* key;
        bool kept;
    };
    // power in µW, voltage in mV, current in mA, temperatures in m°C.
    const Case cases[] = {
        {"hwmon0/power1_input", "0", "Pw00", true},          // system power of 0 W is a reading
        {"hwmon0/power2_input", "1000000000", "Pw01", false}, // 1000 W
        {"hwmon0/in1_input", "0", "Vr00", false},             // a rail at 0 V is not
        {"hwmon0/in2_input", "12100", "Vr01", true},
        {"hwmon0/curr1_input", "50000", "Ir00", false},       // 50 A
        {"hwmon0/curr2_input", "49900", "Ir01", true},
        {"hwmon1/temp2_input", "125000", "Tp00", false},      // 125 °C core
        {"hwmon1/temp3_input", "119000", "Tp01", true},
        {"hwmon1/temp4_input", "10000", "Tp02", false},
    };
    // The coretemp labels turn temp2 to temp4 into Tp00 to Tp02. Of those, 119 °C is kept, while
    // 125 °C and 10 °C fall outside the core window. Current is kept at 49.9 A and rejected at 50
    // A.
    tree.write("class/hwmon/hwmon0/name", "nct6775");
    tree.write("class/hwmon/hwmon1/name", "coretemp");
    tree.write("class/hwmon/hwmon1/temp2_label", "Core 0");
    tree.write("class/hwmon/hwmon1/temp3_label", "Core 1");
    tree.write("class/hwmon/hwmon1/temp4_label", "Core 2");
    for (const Case& c : cases) {
        tree.write(QStringLiteral("class/hwmon/") + QLatin1String(c.file), c.raw);
    }
    // Opened only once the tree is complete, because open() looks for the channels in it.
    const auto conn = smc::Connection::open(tree.root());
    ASSERT_NE(conn, nullptr);
    std::atomic<bool> cancelled{false};
    const auto discovery = SensorsSampler::discoverSensors(conn.get(), cancelled);
    const auto pass = SensorsSampler::readPass(conn.get(), discovery.named, discovery.temps, discovery.fans);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bool found = false;
        for (const auto& [key, value] : pass.named) {
            if (key.key == QLatin1String(c.key)) {
                found = true;
                EXPECT_EQ(value.has_value(), c.kept);
            }
        }
        // Without this check a key missing from the pass would go unnoticed, since the loop would
        // never reach its comparison.
        EXPECT_TRUE(found);
    }
}

TEST(SensorsSampler, FanNamesFollowTheFanCount)
{
    struct Case {
        std::vector<int> rpms;
        QStringList names;
    };
    // A speed of -1 marks a fan without a reading. It gets no line but keeps its place and still
    // counts towards the total, so in {-1, 1300} the remaining fan is still the right one of two.
    // A single fan needs no number, and three or more are numbered from 1.
    const Case cases[] = {
        {{1200}, {"fan0|Fan"}},
        {{1200, 1300}, {"fan0|Left Fan", "fan1|Right Fan"}},
        {{1200, -1}, {"fan0|Left Fan"}},
        {{-1, 1300}, {"fan1|Right Fan"}},
        {{1, 2, 3}, {"fan0|Fan 1", "fan1|Fan 2", "fan2|Fan 3"}},
    };
    for (const Case& c : cases) {
        SensorsSnapshot s;
        SensorsSampler::Pass pass;
        pass.fanRPMs = c.rpms;
        // Static, so the names depend only on the pass given here and on no earlier state.
        SensorsSampler::fillFromPass(s, pass, {}, {});
        QStringList names;
        for (const auto& r : s.readings) names << r.id + u'|' + r.name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(s.fanRPMs, c.rpms);
    }
}

TEST(SensorsSampler, ClassifiesEnumeratedKeys)
{
    using C = SensorsSampler::TempClass;
    struct Case {
        const char* key;
        bool useTf;
        C expected;
    };
    // The third character splits the Tf keys, 0 for the processor and 1 for graphics, but only
    // when useTf is set. The length counts as well: Tf044 has five characters and is other. The
    // SSD and Wi-Fi classes match only their exact keys, not TH1x or TW1P.
    const Case cases[] = {
        {"Tp0a", true, C::processor}, {"Te05", false, C::processor}, {"Tg0f", false, C::graphics},
        {"Tf04", true, C::processor}, {"Tf14", true, C::graphics},  {"Tf04", false, C::other},
        {"Tf3A", true, C::other},     {"Tf044", true, C::other},   {"TH0x", true, C::ssd},
        {"TH1x", true, C::other},     {"TW0P", true, C::wifi},     {"TW1P", true, C::other},
        {"Tz00", true, C::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SensorsSampler::classifyTemperatureKey(QLatin1String(c.key), c.useTf), c.expected);
    }
}

TEST(SensorsSampler, WithoutCoreKeysTheEnumeratedKeysAreUsed)
{
    // A board with an ACPI zone, an NVMe drive and a Wi-Fi card but no processor sensor driver.
    testsupport::SysfsTree tree;
    tree.write("class/hwmon/hwmon0/name", "acpitz");
    tree.write("class/hwmon/hwmon0/temp1_input", "45000");
    tree.write("class/hwmon/hwmon1/name", "nvme");
    tree.write("class/hwmon/hwmon1/temp1_label", "Composite");
    tree.write("class/hwmon/hwmon1/temp1_input", "40000");
    tree.write("class/hwmon/hwmon2/name", "iwlwifi_1");
    tree.write("class/hwmon/hwmon2/temp1_input", "39000");
    const auto conn = smc::Connection::open(tree.root());
    std::atomic<bool> cancelled{false};
    const auto discovery = SensorsSampler::discoverSensors(conn.get(), cancelled);
    // The Wi-Fi key is in both lists, as a named sensor and as an enumerated temperature, so the
    // count of distinct keys is 2 + 2 - 1 = 3.
    EXPECT_EQ(discovery.named.size(), 2u); // the zone and the Wi-Fi card
    QStringList temps;
    for (const auto& t : discovery.temps) temps << t.name;
    EXPECT_EQ(temps, (QStringList{"TW0P", "TH0x"}));
    EXPECT_EQ(discovery.count, 3);

    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(tree.root(), clock);
    // Passed without a move, because readPass() uses the same lists on the next line.
    sampler.finishDiscovery(discovery);
    sampler.applyPass(SensorsSampler::readPass(conn.get(), discovery.named, discovery.temps, discovery.fans));
    const auto s = sampler.makeSnapshot();
    // Neither the ACPI zone nor the SSD may stand in for a processor temperature.
    EXPECT_FALSE(s.cpuTempAvailable);
    // The SSD is missing from these lines because no drive read has been applied; it appears only
    // under extra.
    EXPECT_EQ(readingLines(s), (QStringList{"Tz00|ACPI Thermal Zone|45", "TW0P|Wi-Fi|39"}));
    ASSERT_EQ(s.extra.size(), 2u);
    EXPECT_EQ(s.extra[0].name, "SSD");

    // The flag is set before discovery starts, so the result must be empty and not a partial list.
    std::atomic<bool> stop{true};
    const auto cancelledDiscovery = SensorsSampler::discoverSensors(conn.get(), stop);
    EXPECT_TRUE(cancelledDiscovery.named.empty());
    EXPECT_TRUE(cancelledDiscovery.temps.empty());
}

TEST(SensorsSampler, DriveListKeepsOldValuesAndExternalDrivesBetweenTheirReads)
{
    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(machineSys("bare"), clock);
    // An empty pass leaves the drives as the only readings.
    sampler.applyPass({});
    // The last argument tells whether this read covered external drives; the USB entry is marked
    // as external by the false before its temperature.
    sampler.applyDriveTemperatures({{"drive-sda", "A", true, 30.0}, {"drive-sdb", "USB", false, 35.0}}, true);
    // Two rules at once: sda is listed without a value and keeps its 30, and sdb is absent but
    // stays because this read did not cover external drives.
    sampler.applyDriveTemperatures({{"drive-sda", "A", true, std::nullopt}}, false);
    auto lines = readingLines(sampler.makeSnapshot());
    EXPECT_EQ(lines, (QStringList{"drive-sda|A|30", "drive-sdb|USB|35"}));
    sampler.applyDriveTemperatures({{"drive-sda", "A", true, 31.0}}, true); // sdb gone on an external read
    lines = readingLines(sampler.makeSnapshot());
    EXPECT_EQ(lines, QStringList{"drive-sda|A|31"});
    // The new drive has neither a value nor an older one to fall back on, so it gets no line.
    sampler.applyDriveTemperatures({{"drive-sdc", "new", true, std::nullopt}}, false);
    EXPECT_TRUE(readingLines(sampler.makeSnapshot()).isEmpty()); // sda missing from the read: forgotten
}

TEST(SensorsSampler, ThermalWordFromZonesAndRisingThrottleCounters)
{
    auto clock = std::make_shared<testsupport::ManualClock>();
    SensorsSampler sampler(machineSys("bare"), clock);
    // The look comes from the laptop while the sampler sits on the bare machine, so the test can
    // change single fields and apply them by hand.
    auto look = SensorsSampler::lookAtThermals(machineSys("laptop"));
    EXPECT_EQ(look.zones.size(), 3u);
    EXPECT_EQ(look.throttleEvents, 12); // the package counter of cpu0
    sampler.applyThermalLook(look);
    EXPECT_EQ(sampler.makeSnapshot().thermalPressure, "nominal"); // nothing to compare with yet
    // The counter only ever grows, so the rise counts and not the total: 15 - 12 = 3 new events
    // give "fair".
    look.throttleEvents = 15;
    sampler.applyThermalLook(look);
    EXPECT_EQ(sampler.makeSnapshot().thermalPressure, "fair");
    // The difference is now 0, so the word falls back at once and is not held.
    sampler.applyThermalLook(look); // no new events since
    EXPECT_EQ(sampler.makeSnapshot().thermalPressure, "nominal");
    // 106 °C. The counter still stands at 15, so "serious" comes from the zone alone.
    look.zones[2].tempMilli = 106000; // past the hot trip
    sampler.applyThermalLook(look);
    EXPECT_EQ(sampler.makeSnapshot().thermalPressure, "serious");

    const auto bare = SensorsSampler::lookAtThermals(machineSys("bare"));
    EXPECT_TRUE(bare.zones.empty());
    // A missing counter is nullopt and not 0, which keeps it distinct from a machine that has
    // never throttled.
    EXPECT_FALSE(bare.throttleEvents.has_value());
}
