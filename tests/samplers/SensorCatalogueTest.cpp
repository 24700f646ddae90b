/*
 * Checks which sensor keys a machine offers and how they are named, grouped and averaged. One half
 * starts from a brand string, which is parsed to a chip identity that selects a fixed key list.
 * The other half builds the catalogue from hwmon chips and, on hybrid processors, from the kinds
 * of the cores. The role given to each key decides later which average it joins, so the tests pin
 * roles as well as names.
 */
#include "samplers/SensorCatalogue.h"
#include "samplers/SensorCatalogueLinux.h"

#include "HardwareSamplerSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace kestrevane::SensorCatalog;

TEST(SensorCatalogue, ParsesAppleBrandStrings)
{
    struct Case {
        const char* brand;
        std::optional<ChipIdentity> identity;
    };
    // Extra spaces and letter case do not matter. A word without a usable generation does not end
    // the search: M0 is passed over and the following M5 is taken with its variant.
    const Case cases[] = {
        {"Apple M1 Pro", ChipIdentity{1, Variant::pro}},
        {"Apple M3", ChipIdentity{3, Variant::base}},
        {"Apple  M2   Max", ChipIdentity{2, Variant::max}},
        {"Apple M4 ULTRA", ChipIdentity{4, Variant::ultra}},
        {"Apple M1, M2", ChipIdentity{2, Variant::base}}, // "M1," is not a number
        {"Apple M0 M5 Pro", ChipIdentity{5, Variant::pro}},
        {"Intel(R) Core(TM) i7-1260P", std::nullopt},
        {"AMD Ryzen 9 5950X 16-Core Processor", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand);
        EXPECT_EQ(parseBrand(QString::fromUtf8(c.brand)), c.identity);
    }
}

TEST(SensorCatalogue, KeyListsPerGeneration)
{
    const auto m2 = keys(ChipIdentity{2, Variant::base});
    // An ASSERT, because front() and back() below need a list that is not empty.
    ASSERT_EQ(m2.size(), 25u);
    EXPECT_EQ(m2.front().key, "Tp01");
    EXPECT_EQ(m2.back().key, "IPBR");

    const auto m4max = keys(ChipIdentity{4, Variant::max});
    const auto m4 = keys(ChipIdentity{4, Variant::base});
    // Finds the GPU block by role, so the checks do not depend on how many processor keys come
    // before it.
    auto firstGpu = [](const std::vector<Key>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].role == Role::gpu) return i;
        return list.size();
    };
    // The variant changes the GPU keys within one generation: max begins with Tg1U and has Tg0K in
    // third place, while base begins with Tg0G.
    EXPECT_EQ(m4max[firstGpu(m4max)].key, "Tg1U");
    EXPECT_EQ(m4max[firstGpu(m4max) + 2].key, "Tg0K");
    EXPECT_EQ(m4[firstGpu(m4)].key, "Tg0G");

    const auto m5 = keys(ChipIdentity{5, Variant::base});
    EXPECT_EQ(m5[0].role, Role::superCore);
    // Indexes 5 and 6 pin the border: six super cores, then the performance cores.
    EXPECT_EQ(m5[5].role, Role::superCore);
    EXPECT_EQ(m5[6].role, Role::performanceCore);

    // An unknown generation gives an empty list, not the keys of a neighbouring one.
    EXPECT_TRUE(keys(ChipIdentity{6, Variant::base}).empty());
    EXPECT_TRUE(keys(std::nullopt).empty());
}

TEST(SensorCatalogue, ReadingsNameCountAndAverage)
{
    // The numbers in the names follow the position within the role, not the key text: Tp05 becomes
    // core 2.
    const auto list = makeKeys({"Tp01", "Tp05"}, Role::performanceCore);
    // The two battery values appear only as their mean, (30 + 32) / 2 = 31, while the cores keep
    // their own lines beside the average, (60 + 70) / 2 = 65. A key that brings its own name keeps
    // it.
    const std::vector<std::pair<Key, double>> valued = {
        {list[0], 60}, {list[1], 70}, {{"Tg05", Role::gpu, {}}, 50}, {{"TB0T", Role::battery, {}}, 30},
        {{"TB1T", Role::battery, {}}, 32}, {{"PSTR", Role::systemPower, {}}, 12.5},
        {{"Tx00", Role::other, "Mainboard SYSTIN"}, 34}};
    const auto readings = SensorCatalog::readings(valued);
    QStringList shown;
    for (const auto& r : readings) {
        shown << QStringLiteral("%1|%2|%3").arg(r.id, r.name).arg(r.value);
    }
    EXPECT_EQ(shown.join(u';'),
              "Tp01|CPU Performance Core 1|60;Tp05|CPU Performance Core 2|70;Tg05|GPU 1|50;"
              "PSTR|Total Power|12.5;Tx00|Mainboard SYSTIN|34;cpu-average|CPU Core Average|65;battery|Battery|31");
    EXPECT_EQ(readings[3].unit, SensorUnit::watts);
    EXPECT_EQ(readings[3].section, SensorReading::Section::power);

    // Without core or battery values no average line is added, so nothing is divided by zero.
    const auto noCores = SensorCatalog::readings({{{"Tg05", Role::gpu, {}}, 50}});
    ASSERT_EQ(noCores.size(), 1u);
    EXPECT_EQ(noCores[0].id, "Tg05");
}

namespace {

QStringList describe(const LinuxLayout& layout)
{
    QStringList out;
    for (const auto& entry : layout.catalogue) {
        out << entry.key.key + u'=' + entry.key.name;
    }
    return out;
}

} // namespace

TEST(SensorCatalogue, LinuxGenerationNamesHybridLaptopChannels)
{
    const QString sys = testsupport::machineSys("laptop");
    const auto kinds = readCoreKinds(sys);
    // Entries are per core, not per thread: 4 + 8 = 12, although the processor has 4 * 2 + 8 = 16
    // threads.
    EXPECT_EQ(kinds.size(), 12u); // 4 performance cores (two threads each) and 8 efficiency cores
    const auto layout = linuxLayout(platform::HwmonReader(sys).chips(), kinds);
    const QStringList names = describe(layout);
    // mid() on an empty list returns an empty list, so a missing entry fails the comparison
    // instead of reading out of bounds.
    EXPECT_EQ(names.mid(0, 1), QStringList{"Tz00=ACPI Thermal Zone"});
    EXPECT_TRUE(names.contains("TW0P=Wi-Fi"));
    EXPECT_TRUE(names.contains("Tc00=CPU Package"));
    // Keys count from 0 and names from 1, separately for each kind of core, so Tp03 is performance
    // core 4 and Te07 is efficiency core 8.
    EXPECT_TRUE(names.contains("Tp00=CPU Performance Core 1"));
    EXPECT_TRUE(names.contains("Tp03=CPU Performance Core 4"));
    EXPECT_TRUE(names.contains("Te07=CPU Efficiency Core 8"));
    EXPECT_TRUE(names.contains("Tx00=ThinkPad Sensor 1"));
    EXPECT_TRUE(names.contains("Vr00=Battery Voltage"));
    // The SSD has a list of its own beside the catalogue.
    ASSERT_EQ(layout.ssd.size(), 1u);
    EXPECT_EQ(layout.ssd[0].key.key, "TH0x");
    ASSERT_EQ(layout.fans.size(), 1u);

    // Without the hybrid lists every core is a plain "CPU Core".
    const auto plain = describe(linuxLayout(platform::HwmonReader(sys).chips(), {}));
    // Both kinds now share one numbering, and the twelfth core has index 11, written as B in the
    // key.
    EXPECT_TRUE(plain.contains("Tp0B=CPU Core 12"));
    EXPECT_FALSE(plain.join(u' ').contains("Efficiency"));
}

TEST(SensorCatalogue, LinuxGenerationNamesDesktopChannels)
{
    const QString sys = testsupport::machineSys("desktop");
    EXPECT_TRUE(readCoreKinds(sys).empty());
    const auto layout = linuxLayout(platform::HwmonReader(sys).chips(), {});
    // Comparing the whole list pins the order too. Numbers run on across chips: the GPU rail is
    // Vr00 and the mainboard rail continues with Vr01.
    EXPECT_EQ(describe(layout),
              (QStringList{"Tc00=CPU Tctl", "Tp00=CPU CCD 1", "Tp01=CPU CCD 2", "Tg00=GPU Edge", "Tg01=GPU Junction",
                           "Tm00=GPU Memory", "Pw00=GPU Power", "Vr00=GPU vddgfx", "Tx00=Mainboard SYSTIN",
                           "Vr01=Mainboard Vcore", "Ir00=Mainboard Current"}));
    // With CCD channels present they act as the cores and Tctl is only the package, which keeps it
    // out of the core average.
    EXPECT_EQ(layout.catalogue[1].key.role, Role::performanceCore);
    EXPECT_EQ(layout.catalogue[0].key.role, Role::cpuPackage);
    EXPECT_EQ(layout.fans.size(), 3u);
    EXPECT_TRUE(layout.ssd.empty()); // SATA drives are read as drives, not as sensor keys

    // A Zen APU without per-CCD channels: Tctl is the processor's reading.
    platform::HwmonChip apu;
    apu.name = "k10temp";
    // The path does not exist, yet the layout is complete: naming works from the description of
    // the channel and needs no value.
    apu.channels.push_back({platform::HwmonKind::temp, 1, "Tctl", "/nonexistent", ""});
    const auto apuLayout = linuxLayout({apu}, {});
    ASSERT_EQ(apuLayout.catalogue.size(), 1u);
    // Tctl takes the core role here because otherwise the processor would have no core temperature
    // at all.
    EXPECT_EQ(apuLayout.catalogue[0].key.role, Role::performanceCore);
}
