/*
 * Checks the value types that carry hardware state: their defaults, their equality, the text and
 * number forms of their enumerations, and the labels, groups and lists derived from them.
 * Snapshots are filled by hand, so no real hardware is read. Much of it guards the difference
 * between an absent optional and a present zero or false, which equality and the derived texts
 * must not blur. Two helpers build sensor readings and mount facts with usual values, and the
 * tests then change just what they are about.
 */
#include "core/BatterySnapshot.h"
#include "core/CPUSnapshot.h"
#include "core/DiskSnapshot.h"
#include "core/GPUSnapshot.h"
#include "core/MemSnapshot.h"
#include "core/NetSnapshot.h"
#include "core/PeripheralBattery.h"
#include "core/SensorsSnapshot.h"
#include "core/VolumeInfo.h"

#include "ChangeDetection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

using namespace kestrevane;
using testsupport::expectEachChangeIsSeenSelfEqual;

namespace {

// Sets only the fields that the grouping and equality tests use. Unit, maximum and the rest keep
// their defaults, so a test that needs them has to set them itself.
SensorReading reading(const char* id, const char* name, SensorReading::Section section, double value = 0)
{
    SensorReading r;
    r.id = QString::fromUtf8(id);
    r.name = QString::fromUtf8(name);
    r.section = section;
    r.value = value;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Empty values and equality

TEST(HardwareSnapshots, EmptyValuesHoldTheirDocumentedExceptions)
{
    const BatterySnapshot battery;
    // The default is -1 and not 0, so a battery nobody has filled in does not look like one with
    // zero minutes left.
    EXPECT_EQ(battery.timeRemainingMin, -1);
    EXPECT_FALSE(battery.isOnBatteryPower.has_value());
    EXPECT_FALSE(battery.present);

    const SensorsSnapshot sensors;
    EXPECT_EQ(sensors.thermalPressure, QStringLiteral("nominal"));
    EXPECT_FALSE(sensors.readingAt.has_value());
    EXPECT_TRUE(sensors.readings.empty());

    const MemSnapshot mem;
    EXPECT_EQ(mem.pressureLevel, MemoryPressureLevel::normal);
    // An optional in a boolean expression tells whether it holds a value, not whether that value
    // is non-zero. A rate of 0.0 would therefore fail this check as well, which is what is wanted
    // here.
    EXPECT_FALSE(mem.swapInRate || mem.swapOutRate || mem.pageInRate || mem.pageOutRate);

    const DiskSnapshot disk;
    EXPECT_FALSE(disk.smartOK.has_value());
    EXPECT_TRUE(disk.volumes.empty());

    const CPUSnapshot cpu;
    EXPECT_FALSE(cpu.usageAvailable);
    EXPECT_EQ(cpu.load, (std::array<double, 3>{0, 0, 0}));

    EXPECT_FALSE(NetSnapshot{}.rateValid);
    EXPECT_FALSE(GPUSnapshot{}.utilAvailable);

    const PeripheralBattery peripheral;
    EXPECT_FALSE(peripheral.address || peripheral.percent || peripheral.left || peripheral.right
                 || peripheral.caseLevel);
}

TEST(HardwareSnapshots, EqualityNoticesListElementsOptionalsAndLastFields)
{
    // The lists are filled before the changes run because the lambdas index into them: perCore[1]
    // or topProcesses[0] on an empty list would be out of bounds. Changing a single element shows
    // that equality compares contents and not just sizes.
    CPUSnapshot cpu;
    cpu.perCore = {10, 20};
    cpu.coreKinds = {CPUCoreKind::performance, CPUCoreKind::efficiency};
    cpu.topProcesses = {{QStringLiteral("a"), 50, {}}};
    expectEachChangeIsSeenSelfEqual<CPUSnapshot>(cpu, {
        {"one per-core value", [](CPUSnapshot& s) { s.perCore[1] = 20.5; }},
        {"one core kind", [](CPUSnapshot& s) { s.coreKinds[0] = CPUCoreKind::unknown; }},
        {"one load average", [](CPUSnapshot& s) { s.load[2] = 0.01; }},
        {"a top process detail", [](CPUSnapshot& s) { s.topProcesses[0].detail = QStringLiteral("x"); }},
        {"last field", [](CPUSnapshot& s) { s.topProcessesNote = QStringLiteral("note"); }},
    });

    // The rates start out absent, so setting one to 0.0 has to count as a change even though the
    // number is zero.
    MemSnapshot mem;
    expectEachChangeIsSeenSelfEqual<MemSnapshot>(mem, {
        {"pressure level", [](MemSnapshot& s) { s.pressureLevel = MemoryPressureLevel::warning; }},
        {"a rate present as 0 is not absent", [](MemSnapshot& s) { s.pageOutRate = 0.0; }},
        {"per-app list", [](MemSnapshot& s) { s.perApp.push_back({}); }},
    });

    DiskSnapshot disk;
    // Going from 100 to 100.001 GB must be seen, so the comparison of free space may not use a
    // tolerance that hides such a step.
    disk.volumes = {{QStringLiteral("root"), 500, 100, true, true}};
    expectEachChangeIsSeenSelfEqual<DiskSnapshot>(disk, {
        {"a volume's free space", [](DiskSnapshot& s) { s.volumes[0].availableGB = 100.001; }},
        {"a volume's internal flag", [](DiskSnapshot& s) { s.volumes[0].isInternal = false; }},
        {"smart false is not absent", [](DiskSnapshot& s) { s.smartOK = false; }},
        {"last field", [](DiskSnapshot& s) { s.writtenLifetimeTB = 1; }},
    });

    expectEachChangeIsSeenSelfEqual<NetSnapshot>(NetSnapshot{}, {
        {"interface", [](NetSnapshot& s) { s.interface = QStringLiteral("eth0"); }},
        {"last field", [](NetSnapshot& s) { s.wifiNoise = -90; }},
    });

    expectEachChangeIsSeenSelfEqual<GPUSnapshot>(GPUSnapshot{}, {
        {"memory flag", [](GPUSnapshot& s) { s.memoryAvailable = true; }},
        {"last field", [](GPUSnapshot& s) { s.renderer = QStringLiteral("r"); }},
    });

    expectEachChangeIsSeenSelfEqual<BatterySnapshot>(BatterySnapshot{}, {
        {"on-battery false is not absent", [](BatterySnapshot& s) { s.isOnBatteryPower = false; }},
        {"last field", [](BatterySnapshot& s) { s.adapterAmps = 0.1; }},
    });

    SensorsSnapshot sensors;
    sensors.readings = {reading("a", "A", SensorReading::Section::fans)};
    // One fan holds -1 and is changed to 0 below, so the two must stay distinct values under
    // equality.
    sensors.fanRPMs = {1200, -1};
    expectEachChangeIsSeenSelfEqual<SensorsSnapshot>(sensors, {
        {"one fan", [](SensorsSnapshot& s) { s.fanRPMs[1] = 0; }},
        {"reading time", [](SensorsSnapshot& s) { s.readingAt = Date{}; }},
        {"a reading's maximum", [](SensorsSnapshot& s) { s.readings[0].maximum = 6000.0; }},
        {"a reading's unit", [](SensorsSnapshot& s) { s.readings[0].unit = SensorUnit::rpm; }},
        {"an extra's detail", [](SensorsSnapshot& s) { s.extra.push_back({QStringLiteral("SSD"), 40, QStringLiteral("°C")}); }},
    });

    // An address holding an empty QString differs from no address at all, and a case level of 0
    // differs from an unknown one.
    PeripheralBattery peripheral;
    peripheral.name = QStringLiteral("Mouse");
    expectEachChangeIsSeenSelfEqual<PeripheralBattery>(peripheral, {
        {"address", [](PeripheralBattery& p) { p.address = QString(); }},
        {"kind", [](PeripheralBattery& p) { p.kind = PeripheralBattery::Kind::mouse; }},
        {"case level", [](PeripheralBattery& p) { p.caseLevel = 0; }},
    });
}

// ---------------------------------------------------------------------------------------------
// Enumerations

TEST(HardwareSnapshots, TextEnumerationsRoundTripAndRejectUnknownText)
{
    // Each value goes to text and back, which fails if two kinds shared a text or if one direction
    // missed a kind. The literal check after the loop pins the actual word, since a round trip
    // alone would accept any unique text.
    for (CPUCoreKind kind : {CPUCoreKind::performance, CPUCoreKind::efficiency, CPUCoreKind::unknown})
        EXPECT_EQ(cpuCoreKindFromRawValue(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(CPUCoreKind::efficiency), QStringLiteral("efficiency"));

    for (MemoryPressureLevel level :
         {MemoryPressureLevel::normal, MemoryPressureLevel::warning, MemoryPressureLevel::critical})
        EXPECT_EQ(memoryPressureLevelFromRawValue(rawValue(level)), level);

    // The texts stand in the order of allSensorUnits, and the loop runs to the size of that array.
    // A new unit therefore needs its text here at the same position, otherwise the index runs past
    // the end of this list.
    const QStringList unitTexts{QStringLiteral("celsius"), QStringLiteral("rpm"), QStringLiteral("watts"),
                                QStringLiteral("volts"), QStringLiteral("amps")};
    for (std::size_t i = 0; i < allSensorUnits.size(); ++i) {
        EXPECT_EQ(rawValue(allSensorUnits[i]), unitTexts[static_cast<qsizetype>(i)]);
        EXPECT_EQ(sensorUnitFromRawValue(unitTexts[static_cast<qsizetype>(i)]), allSensorUnits[i]);
    }

    // The same pairing by position holds for the sections, and this order is also the one in which
    // readingsBySection returns its groups.
    const QStringList sectionTexts{QStringLiteral("temperatures"), QStringLiteral("drives"),
                                   QStringLiteral("fans"), QStringLiteral("power")};
    for (std::size_t i = 0; i < SensorReading::allSections.size(); ++i) {
        EXPECT_EQ(rawValue(SensorReading::allSections[i]), sectionTexts[static_cast<qsizetype>(i)]);
        EXPECT_EQ(SensorReading::sectionFromRawValue(sectionTexts[static_cast<qsizetype>(i)]),
                  SensorReading::allSections[i]);
    }

    // Each text is near a valid one or belongs to another enumeration's vocabulary: wrong capital,
    // trailing space, singular instead of plural. Every one goes through all four parsers, so none
    // of them may trim, ignore case or match a prefix.
    for (const char* bad : {"", "Performance", "efficiency ", "Celsius", "fan", "temperature"}) {
        SCOPED_TRACE(bad);
        const QString text = QString::fromUtf8(bad);
        EXPECT_FALSE(cpuCoreKindFromRawValue(text).has_value());
        EXPECT_FALSE(memoryPressureLevelFromRawValue(text).has_value());
        EXPECT_FALSE(sensorUnitFromRawValue(text).has_value());
        EXPECT_FALSE(SensorReading::sectionFromRawValue(text).has_value());
    }
}

TEST(HardwareSnapshots, MemoryPressureLevelFromKernelLevel)
{
    // Only 2 and 4 stand for raised pressure. The value 3 lies between them and still maps to
    // normal, so the mapping has to match exact values and not use a threshold such as "2 or
    // more".
    const std::pair<std::optional<qint32>, MemoryPressureLevel> cases[] = {
        {4, MemoryPressureLevel::critical}, {2, MemoryPressureLevel::warning},
        {1, MemoryPressureLevel::normal},   {3, MemoryPressureLevel::normal},
        {0, MemoryPressureLevel::normal},   {-4, MemoryPressureLevel::normal},
        {std::nullopt, MemoryPressureLevel::normal},
    };
    for (const auto& [kernel, expected] : cases) {
        // The -999 only labels the row without a kernel level in failure output. The function
        // under test still receives the empty optional.
        SCOPED_TRACE(kernel.value_or(-999));
        EXPECT_EQ(memoryPressureLevelFromKernel(kernel), expected);
    }
}

TEST(HardwareSnapshots, PeripheralKindsOrderByValueAndRejectOutOfRange)
{
    EXPECT_LT(PeripheralBattery::Kind::keyboard, PeripheralBattery::Kind::mouse);
    EXPECT_LT(PeripheralBattery::Kind::controller, PeripheralBattery::Kind::other);
    // The numbers 0 to 5 map to kinds without gaps and back to themselves. The dereference relies
    // on that, and -1 and 6 below test the first value outside on each side.
    for (int value = 0; value <= 5; ++value)
        EXPECT_EQ(rawValue(*PeripheralBattery::kindFromRawValue(value)), value);
    EXPECT_EQ(PeripheralBattery::kindFromRawValue(3), PeripheralBattery::Kind::headphones);
    EXPECT_FALSE(PeripheralBattery::kindFromRawValue(-1).has_value());
    EXPECT_FALSE(PeripheralBattery::kindFromRawValue(6).has_value());
}

// ---------------------------------------------------------------------------------------------
// Battery

TEST(HardwareSnapshots, DrawingFromBattery)
{
    struct Case {
        const char* what;
        bool discharging;
        std::optional<bool> onBattery;
        bool charging;
        bool expected;
    };
    // The result is true when the battery is discharging, whatever the other flags say, or when
    // the machine is on battery and not charging. An unknown power state counts as not on battery,
    // so there the discharging flag alone decides, as the last two rows show.
    const Case cases[] = {
        {"discharging on external power", true, false, false, true},
        {"discharging while marked charging", true, true, true, true},
        {"on battery, not charging", false, true, false, true},
        {"on battery but charging", false, true, true, false},
        {"external power", false, false, false, false},
        {"unknown power state, not discharging", false, std::nullopt, false, false},
        {"unknown power state, discharging", true, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatterySnapshot battery;
        battery.discharging = c.discharging;
        battery.isOnBatteryPower = c.onBattery;
        battery.isCharging = c.charging;
        EXPECT_EQ(battery.drawingFromBattery(), c.expected);
    }
}

TEST(HardwareSnapshots, AdapterLabel)
{
    struct Case {
        int watts;
        double volts;
        double amps;
        const char* expected;
    };
    // Without positive watts there is no label at all. Volts and amps appear only as a pair, so a
    // zero in either leaves just "60 W". Both show at most one decimal and drop a trailing zero:
    // 20.0 becomes "20", 20.5 stays, and 3.34 becomes "3.3".
    const Case cases[] = {
        {0, 20, 3, ""},
        {-5, 20, 3, ""},
        {60, 0, 3, "60 W"},
        {60, 20, 0, "60 W"},
        {96, 20.0, 4.7, "96 W · 20 V 4.7 A"},
        {30, 20.5, 1.5, "30 W · 20.5 V 1.5 A"},
        {65, 20, 3.34, "65 W · 20 V 3.3 A"},
        {1, 5, 0.5, "1 W · 5 V 0.5 A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        BatterySnapshot battery;
        battery.adapterWatts = c.watts;
        battery.adapterVolts = c.volts;
        battery.adapterAmps = c.amps;
        EXPECT_EQ(battery.adapterLabel(), QString::fromUtf8(c.expected));
    }
}

TEST(HardwareSnapshots, AdapterLabelUsesTheLocaleDecimalSeparator)
{
    testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    BatterySnapshot battery;
    battery.adapterWatts = 30;
    battery.adapterVolts = 20.5;
    battery.adapterAmps = 1.5;
    EXPECT_EQ(battery.adapterLabel(), QStringLiteral("30 W · 20,5 V 1,5 A"));
}

// ---------------------------------------------------------------------------------------------
// Sensors

TEST(HardwareSnapshots, ReadingsBySectionGroupsInFixedOrderAndSortsOnlyTemperaturesAndDrives)
{
    using S = SensorReading::Section;
    SensorsSnapshot sensors;
    // Sections are mixed on purpose, so the grouping cannot rely on readings of one section being
    // neighbours. Core 10 is stored before core 9, and plain text order would leave it there,
    // since "1" comes before "9"; natural order compares the numbers. Fans and power are stored in
    // the reverse of name order, so sorting them by mistake would show.
    sensors.readings = {
        reading("p2", "System", S::power),
        reading("f2", "Right Fan", S::fans),
        reading("t10", "CPU Performance Core 10", S::temperatures),
        reading("d2", "nvme1", S::drives),
        reading("p1", "CPU", S::power),
        reading("t9", "CPU Performance Core 9", S::temperatures),
        reading("f1", "Left Fan", S::fans),
        reading("d1", "NVMe0", S::drives),
        reading("t-a", "Ambient", S::temperatures),
        reading("t-a2", "Ambient", S::temperatures),
    };

    const auto groups = sensors.readingsBySection();
    // Ids are compared and not names, because the two readings called "Ambient" can only be told
    // apart by id. That is what makes the check on keeping equal names in order meaningful.
    std::vector<std::pair<S, QStringList>> ids;
    for (const auto& [section, readings] : groups) {
        QStringList list;
        for (const SensorReading& r : readings)
            list << r.id;
        ids.emplace_back(section, list);
    }
    const std::vector<std::pair<S, QStringList>> expected{
        {S::temperatures, {"t-a", "t-a2", "t9", "t10"}}, // natural order, equal names keep order
        {S::drives, {"d1", "d2"}},                        // case does not decide the order
        {S::fans, {"f2", "f1"}},                          // stored order
        {S::power, {"p2", "p1"}},                         // stored order
    };
    EXPECT_EQ(ids, expected);
}

TEST(HardwareSnapshots, ReadingsBySectionLeavesOutEmptySections)
{
    using S = SensorReading::Section;
    SensorsSnapshot sensors;
    EXPECT_TRUE(sensors.readingsBySection().empty());

    // "B Fan" is stored before "A Fan" and must stay first. The single group also shows that the
    // three other sections are left out, not returned empty.
    sensors.readings = {reading("b", "B Fan", S::fans), reading("a", "A Fan", S::fans)};
    const auto groups = sensors.readingsBySection();
    // ASSERT stops the test here if the count is wrong, so the element access below cannot run
    // past the end.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].first, S::fans);
    ASSERT_EQ(groups[0].second.size(), 2u);
    EXPECT_EQ(groups[0].second[0].id, QStringLiteral("b"));
}

// ---------------------------------------------------------------------------------------------
// Mounted volumes

namespace {

// Describes a mount that passes every filter, so a test changes one fact and knows that any
// difference comes from it. A null `name` leaves volumeName unset, which is how a volume without a
// label is described.
VolumeInfo::MountFacts mount(const char* path, const char* name, quint64 totalBytes, quint64 availableBytes)
{
    VolumeInfo::MountFacts facts;
    facts.mountPath = QString::fromUtf8(path);
    if (name)
        facts.volumeName = QString::fromUtf8(name);
    facts.isLocal = true;
    facts.totalBytes = totalBytes;
    facts.availableBytes = availableBytes;
    facts.isInternal = true;
    facts.isRootFileSystem = false;
    facts.isBrowsable = true;
    return facts;
}

} // namespace

TEST(HardwareSnapshots, VolumeFromMountFactsKeepsOrDropsEachMount)
{
    using Facts = VolumeInfo::MountFacts;
    struct Case {
        const char* what;
        std::function<void(Facts&)> change;
        bool listed;
    };
    // Unknown facts are not treated alike. Unknown locality or browsability keeps the mount, and
    // only an explicit false drops it, while a missing size or missing free space drops it because
    // no figure could be shown. Zero capacity is dropped too, but zero free space is a valid
    // state: the volume is simply full.
    const Case cases[] = {
        {"a plain local volume", [](Facts&) {}, true},
        {"locality unreadable", [](Facts& f) { f.isLocal.reset(); }, true},
        {"not local", [](Facts& f) { f.isLocal = false; }, false},
        {"hidden", [](Facts& f) { f.hidden = true; }, false},
        {"properties unreadable", [](Facts& f) { f.propertiesRead = false; }, false},
        {"not browsable", [](Facts& f) { f.isBrowsable = false; }, false},
        {"browsable unknown", [](Facts& f) { f.isBrowsable.reset(); }, true},
        {"no capacity", [](Facts& f) { f.totalBytes.reset(); }, false},
        {"zero capacity", [](Facts& f) { f.totalBytes = 0; }, false},
        {"no available space", [](Facts& f) { f.availableBytes.reset(); }, false},
        {"zero available space", [](Facts& f) { f.availableBytes = 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The facts are built anew for each row, so a change made by one row does not carry over
        // to the next.
        Facts facts = mount("/data", "Data", 2'000'000'000, 500'000'000);
        c.change(facts);
        EXPECT_EQ(VolumeInfo::fromMountFacts(facts, std::nullopt).has_value(), c.listed);
        // The list function has to apply the same filter as the single conversion, so both are
        // checked against the same flag.
        EXPECT_EQ(VolumeInfo::mountedVolumes({facts}, std::nullopt).size(), c.listed ? 1u : 0u);
    }
}

TEST(HardwareSnapshots, VolumeFieldsComeFromTheFactsInDecimalGigabytes)
{
    // With no label the name comes from the last part of the mount path, and the trailing slash
    // must not make it empty: "/media/usb/" gives "usb". Sizes are divided by 10^9, so
    // 1'500'000'000'000 bytes are 1500 GB and 250'000'000 bytes are 0.25 GB. An unknown internal
    // flag ends up as false.
    VolumeInfo::MountFacts facts = mount("/media/usb/", nullptr, 1'500'000'000'000, 250'000'000);
    facts.isInternal.reset();
    const auto volume = VolumeInfo::fromMountFacts(facts, 99.0); // not the startup volume: ignored
    ASSERT_TRUE(volume.has_value());
    EXPECT_EQ(*volume, (VolumeInfo{QStringLiteral("usb"), 1500.0, 0.25, false, false}));

    // An unknown root flag also counts as not being the startup volume.
    facts.isRootFileSystem.reset();
    EXPECT_FALSE(VolumeInfo::fromMountFacts(facts, 99.0)->isStartup);
}

TEST(HardwareSnapshots, StartupVolumeTakesTheCallersFreeSpace)
{
    // The volume's own figure is 100 GB, so 42.5 can only come from the caller. Without a caller's
    // value the volume falls back to its own.
    VolumeInfo::MountFacts root = mount("/", "root", 1'000'000'000'000, 100'000'000'000);
    root.isRootFileSystem = true;
    EXPECT_DOUBLE_EQ(VolumeInfo::fromMountFacts(root, 42.5)->availableGB, 42.5);
    EXPECT_DOUBLE_EQ(VolumeInfo::fromMountFacts(root, std::nullopt)->availableGB, 100.0);

    // The caller's figure can stand in for missing free space, so the startup volume stays listed
    // with it. With neither figure available it is dropped like any other volume.
    root.availableBytes.reset();
    ASSERT_TRUE(VolumeInfo::fromMountFacts(root, 42.5).has_value());
    EXPECT_DOUBLE_EQ(VolumeInfo::fromMountFacts(root, 42.5)->availableGB, 42.5);
    EXPECT_FALSE(VolumeInfo::fromMountFacts(root, std::nullopt).has_value());
}

TEST(HardwareSnapshots, MountedVolumesPutTheStartupVolumeFirstThenSortByPlainName)
{
    // The names work against the expected result: "zzz-system" would come last if it were sorted
    // with the others, and "AAA" would lead the sorted part if the remote mount were not filtered
    // out.
    VolumeInfo::MountFacts root = mount("/", "zzz-system", 1'000'000'000'000, 1'000'000'000);
    root.isRootFileSystem = true;
    VolumeInfo::MountFacts remote = mount("/net", "AAA", 1'000'000'000, 1'000'000);
    remote.isLocal = false;
    // The two volumes share a name and differ in size, 3 and 4 GB, so the totals tell them apart
    // afterwards. The second is put in the list before the first, and a stable sort has to keep it
    // there.
    VolumeInfo::MountFacts firstBackup = mount("/mnt/b1", "Backup", 3'000'000'000, 1'000'000);
    VolumeInfo::MountFacts secondBackup = mount("/mnt/b2", "Backup", 4'000'000'000, 1'000'000);
    const std::vector<VolumeInfo::MountFacts> mounts{
        mount("/home", "alpha", 1'000'000'000, 1'000'000),
        secondBackup,
        remote,
        root,
        mount("/srv", "Zeta", 1'000'000'000, 1'000'000),
        firstBackup,
    };

    const auto volumes = VolumeInfo::mountedVolumes(mounts, 7.0);
    QStringList names;
    std::vector<double> totals;
    for (const VolumeInfo& v : volumes) {
        names << v.name;
        totals.push_back(v.totalGB);
    }
    // Plain comparison puts upper case before lower case; equal names keep their order.
    EXPECT_EQ(names, (QStringList{"zzz-system", "Backup", "Backup", "Zeta", "alpha"}));
    // Position 0 is the startup volume, so the two backups are at 1 and 2, the 4 GB one first as
    // in the input.
    EXPECT_EQ(totals[1], 4.0);
    EXPECT_EQ(totals[2], 3.0);
    EXPECT_DOUBLE_EQ(volumes[0].availableGB, 7.0);
    EXPECT_TRUE(VolumeInfo::mountedVolumes({}, 7.0).empty());
}

// ---------------------------------------------------------------------------------------------
// Peripheral batteries

TEST(HardwareSnapshots, PeripheralLevelsAndDetailText)
{
    struct Case {
        std::optional<int> percent, left, right, caseLevel;
        const char* detail;
        std::optional<int> lowest;
    };
    // The lowest level is taken from the plain percent and the two sides, never from the case: 90,
    // 85 and a case at 40 give 85, and a case alone gives no level. The text works differently.
    // Once a side is known it shows sides and case, otherwise the plain percent without the case.
    // With percent 70 and left 90 the text is "L 90%" while the lowest level is still 70. A side
    // at 0 is a real reading and is shown.
    const Case cases[] = {
        {std::nullopt, 90, 85, 40, "L 90% · R 85% · Case 40%", 85},
        {std::nullopt, std::nullopt, std::nullopt, 40, "Case 40%", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "—", std::nullopt},
        {80, std::nullopt, std::nullopt, 40, "80%", 80},
        {80, std::nullopt, std::nullopt, std::nullopt, "80%", 80},
        {70, 90, std::nullopt, std::nullopt, "L 90%", 70}, // a side hides the plain percent
        {std::nullopt, std::nullopt, 0, 100, "R 0% · Case 100%", 0},
        {std::nullopt, 5, 5, std::nullopt, "L 5% · R 5%", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        PeripheralBattery p;
        p.percent = c.percent;
        p.left = c.left;
        p.right = c.right;
        p.caseLevel = c.caseLevel;
        EXPECT_EQ(p.detailText(), QString::fromUtf8(c.detail));
        EXPECT_EQ(p.lowestLevel(), c.lowest);
    }
}

TEST(HardwareSnapshots, PeripheralIdentityIsAddressElseLowerCaseName)
{
    PeripheralBattery p;
    // The name contains capitals so that the lower-casing can be seen. Once an address is set it
    // replaces the name entirely, so the identity changes when an address becomes known later.
    p.name = QStringLiteral("MX Master 3");
    EXPECT_EQ(p.identity(), QStringLiteral("mx master 3"));
    p.address = QStringLiteral("aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(p.identity(), QStringLiteral("aa:bb:cc:dd:ee:ff"));
}
