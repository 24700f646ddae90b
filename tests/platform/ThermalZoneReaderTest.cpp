/*
 * Checks the thermal zones read from recorded machine trees and the one word of thermal pressure
 * drawn from a set of zones. The first test goes from the tree through the reader to the word; the
 * second hands over zones built in memory. Temperatures are in thousandths of a degree, so 48000
 * is 48 °C.
 */
#include "platform/ThermalZoneReader.h"

#include "platform/MachineFixture.h"

#include <gtest/gtest.h>

using namespace kestrevane::platform;

TEST(ThermalZoneReader, ReadsZonesWithTripsAndLeavesCoolingDevicesOut)
{
    const auto zones = ThermalZoneReader(testsupport::machineSys("laptop")).zones();
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].type, "acpitz");
    EXPECT_EQ(zones[0].tempMilli, 48000);
    ASSERT_EQ(zones[2].trips.size(), 4u);
    EXPECT_EQ(zones[2].trips[2], (ThermalTrip{"passive", 95000}));
    // Placeholder passive trips at 0 °C and an active (fan) trip below the temperature do not
    // make a cool laptop look throttled.
    EXPECT_EQ(thermalPressureWord(zones), "nominal");

    EXPECT_TRUE(ThermalZoneReader(testsupport::machineSys("bare")).zones().empty());
    EXPECT_EQ(thermalPressureWord({}), "nominal");
}

TEST(ThermalZoneReader, WorstZoneDecidesTheWord)
{
    // 97000 is past the passive trip at 95000 and short of the hot one at 105000, which makes it
    // "fair".
    const ThermalZone hotCpu{"thermal_zone2", "TCPU", 97000,
                             {{"critical", 110000}, {"hot", 105000}, {"passive", 95000}}};
    const ThermalZone cool{"thermal_zone0", "acpitz", 40000, {{"critical", 128000}}};
    struct Case {
        const char* what;
        std::vector<ThermalZone> zones;
        const char* word;
    };
    ThermalZone atHot = hotCpu;
    // Exactly the hot trip's value: a trip counts as reached at its own temperature, not only
    // above it.
    atHot.tempMilli = 105000;
    ThermalZone atCritical = hotCpu;
    atCritical.tempMilli = 112000;
    ThermalZone unreadable = hotCpu;
    // The trips stay but there is no reading to hold against them, so the zone adds no pressure.
    unreadable.tempMilli.reset();
    ThermalZone activeOnly{"thermal_zone3", "pch", 70000, {{"active", 60000}}};
    // The hot zone stands first in one row and last in others, so its place in the list must not
    // matter.
    const Case cases[] = {
        {"passive trip reached", {cool, hotCpu}, "fair"},
        {"hot trip reached", {atHot, cool}, "serious"},
        {"critical trip reached", {cool, atCritical}, "critical"},
        {"no temperature", {unreadable}, "nominal"},
        {"only fan trips", {activeOnly}, "nominal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(thermalPressureWord(c.zones), QLatin1String(c.word));
    }
}
