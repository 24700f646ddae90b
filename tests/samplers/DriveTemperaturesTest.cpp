/*
 * Checks how drive names and temperatures are cleaned up, which disks each read cadence may touch,
 * and what a full read returns for recorded sysfs trees.
 */
#include "samplers/DriveTemperatures.h"

#include "HardwareSamplerSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace kestrevane::DriveTemperatures;

TEST(DriveTemperatures, NamesAndPlausibility)
{
    // Each part is trimmed before the two are joined with one space; a missing or blank part adds
    // no separator, and "Drive" stands in when nothing is left.
    EXPECT_EQ(displayName(QStringLiteral("  Samsung\t"), QStringLiteral(" SSD 870 ")), "Samsung SSD 870");
    EXPECT_EQ(displayName(QString(), QStringLiteral("WDC WD40")), "WDC WD40");
    EXPECT_EQ(displayName(std::nullopt, QStringLiteral("   ")), "Drive");
    EXPECT_EQ(displayName(std::nullopt, std::nullopt), "Drive");

    EXPECT_FALSE(celsiusFromKelvin(0).has_value());
    EXPECT_TRUE(celsiusFromKelvin(373).has_value());  // 99.85 °C is still plausible …
    EXPECT_FALSE(celsiusFromKelvin(374).has_value()); // … 100.85 °C is not
    EXPECT_NEAR(*celsiusFromKelvin(300), 26.85, 1e-9);
    // Both ends of the range are exclusive: 0 and 100 themselves are rejected, while 99.5 passes
    // through unchanged.
    EXPECT_FALSE(plausibleCelsius(0).has_value());
    EXPECT_FALSE(plausibleCelsius(100).has_value());
    EXPECT_EQ(plausibleCelsius(99.5), 99.5);
}

TEST(DriveTemperatures, WhichDisksAreRead)
{
    Candidate internal{"drive-sda", "A", true, false, true, false, Smart::ata};
    Candidate externalAwake{"drive-sdb", "B", false, false, true, true, Smart::ata};
    // Differs from the awake drive in this one flag, so the changed minute result below can only
    // come from it.
    Candidate externalAsleep = externalAwake;
    externalAsleep.isAwake = false;
    Candidate virtualDisk{"drive-loop0", "Drive", false, true, false, true, std::nullopt};
    Candidate noSmart{"drive-sdc", "Stick", false, false, true, true, std::nullopt};
    struct Case {
        const char* what;
        Candidate candidate;
        bool onTenSecondRead;
        bool onMinuteRead;
    };
    for (const Case& c : {Case{"internal", internal, true, true}, Case{"external awake", externalAwake, false, true},
                          Case{"external asleep", externalAsleep, false, false},
                          Case{"virtual", virtualDisk, false, false}, Case{"no SMART", noSmart, false, false}}) {
        SCOPED_TRACE(c.what);
        // The second argument is false for the ten-second read and true for the minute read, which
        // adds awake external drives.
        EXPECT_EQ(shouldRead(c.candidate, false), c.onTenSecondRead);
        EXPECT_EQ(shouldRead(c.candidate, true), c.onMinuteRead);
    }
}

TEST(DriveTemperatures, ReadsFixtureMachines)
{
    const auto desktop = read(true, testsupport::machineSys("desktop"));
    ASSERT_EQ(desktop.size(), 2u);
    EXPECT_EQ(desktop[0], (Drive{"drive-sda", "Samsung SSD 870", true, 31.0}));
    EXPECT_EQ(desktop[1], (Drive{"drive-sdb", "WDC WD40EFRX-68N", true, 36.0}));

    // Even the narrower ten-second read must find this drive.
    const auto laptop = read(false, testsupport::machineSys("laptop"));
    ASSERT_EQ(laptop.size(), 1u);
    EXPECT_EQ(laptop[0].id, "drive-nvme0n1");
    EXPECT_EQ(laptop[0].name, "SAMSUNG MZVL2512HCJQ-00BL7");
    // Compared exactly, so even a tiny floating-point difference fails.
    EXPECT_EQ(laptop[0].celsius, 38.85);

    EXPECT_TRUE(read(true, testsupport::machineSys("bare")).empty());
}
