/*
 * Checks how power supplies are read from a sysfs tree and which of them count as the machine's
 * own. Reading everything keeps the batteries of peripherals, reading the system's supplies leaves
 * them out, and the internal battery is the one the machine runs on. Recorded machines cover the
 * usual cases; a tree written by the last test covers broken attributes.
 */
#include "platform/PowerSupplyReader.h"

#include "platform/MachineFixture.h"
#include "platform/SysfsTreeBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane::platform;

TEST(PowerSupplyReader, ReadsLaptopSuppliesInNameOrderWithRawUnits)
{
    const auto supplies = PowerSupplyReader(testsupport::machineSys("laptop")).readAll();
    ASSERT_EQ(supplies.size(), 4u);
    EXPECT_EQ(supplies[0].name, "AC");
    EXPECT_EQ(supplies[1].name, "BAT0");

    const PowerSupply& ac = supplies[0];
    EXPECT_EQ(ac.type, "Mains");
    EXPECT_EQ(ac.online, false);
    // The adapter is offline and still an external source: the answer tells the kind of supply,
    // not whether it is delivering power.
    EXPECT_TRUE(isExternalSource(ac));

    const PowerSupply& bat = supplies[1];
    EXPECT_EQ(bat.type, "Battery");
    // A battery that states no scope is taken as the machine's own, as the isInternalBattery check
    // below shows.
    EXPECT_TRUE(bat.scope.isEmpty());
    EXPECT_EQ(bat.status, "Discharging");
    EXPECT_EQ(bat.capacity, 75);
    // The values stay in sysfs micro-units: 38475000 µWh is 38.475 Wh, and divided by the full
    // 51300000 it gives 0.75, matching the capacity of 75.
    EXPECT_EQ(bat.energyNow, 38475000);
    EXPECT_EQ(bat.energyFull, 51300000);
    EXPECT_EQ(bat.energyFullDesign, 57000000);
    EXPECT_EQ(bat.powerNow, 7421000);
    EXPECT_EQ(bat.voltageNow, 11890000);
    EXPECT_EQ(bat.cycleCount, 143);
    // This battery reports energy, not charge; the missing fields stay absent and are not worked
    // out from energy and voltage.
    EXPECT_FALSE(bat.chargeNow.has_value());
    EXPECT_FALSE(bat.currentNow.has_value());
    EXPECT_TRUE(isInternalBattery(bat));
}

TEST(PowerSupplyReader, InternalBatteryIgnoresDeviceScopedPeripherals)
{
    struct Case {
        const char* machine;
        bool hasBattery;
    };
    for (const Case& c : {Case{"laptop", true}, Case{"desktop", false}, Case{"bare", false}}) {
        SCOPED_TRACE(c.machine);
        // The yes-or-no function and the reader must agree on each machine.
        EXPECT_EQ(hasInternalBattery(testsupport::machineSys(c.machine)), c.hasBattery);
        const auto battery = PowerSupplyReader(testsupport::machineSys(c.machine)).internalBattery();
        EXPECT_EQ(battery.has_value(), c.hasBattery);
        if (battery) {
            EXPECT_EQ(battery->name, "BAT0");
        }
    }
    // The desktop's keyboard battery is listed, but it is not the machine's own.
    const auto desktop = PowerSupplyReader(testsupport::machineSys("desktop")).readAll();
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_FALSE(isInternalBattery(desktop[0]));
    EXPECT_FALSE(isExternalSource(desktop[0]));
    EXPECT_TRUE(PowerSupplyReader(testsupport::machineSys("desktop")).readSystem().empty());
    const auto laptopSystem = PowerSupplyReader(testsupport::machineSys("laptop")).readSystem();
    ASSERT_EQ(laptopSystem.size(), 3u); // AC, BAT0 and the USB-C port; not the mouse
    EXPECT_EQ(laptopSystem[2].type, "USB");
}

TEST(PowerSupplyReader, BadAttributesReadAsAbsentAndAbsentBatteryIsNotInternal)
{
    testsupport::SysfsTree tree;
    tree.write("class/power_supply/BAT1/type", "Battery");
    tree.write("class/power_supply/BAT1/present", "0");
    tree.write("class/power_supply/BAT2/type", "Battery");
    tree.write("class/power_supply/BAT2/capacity", "ninety");
    tree.write("class/power_supply/BAT2/charge_now", "");
    // The sign is kept as written, even beside a status of "Charging".
    tree.write("class/power_supply/BAT2/current_now", "-1520000");
    tree.writeUnreadable("class/power_supply/BAT2/energy_now");
    tree.write("class/power_supply/BAT2/status", "Charging");

    PowerSupplyReader reader(tree.root());
    const auto bat2 = reader.read("BAT2");
    // Unusable attributes empty only their own fields; the supply itself is still returned.
    ASSERT_TRUE(bat2.has_value());
    EXPECT_FALSE(bat2->capacity.has_value());
    EXPECT_FALSE(bat2->chargeNow.has_value());
    EXPECT_FALSE(bat2->energyNow.has_value());
    EXPECT_EQ(bat2->currentNow, -1520000);

    // BAT1 reports present 0 (an empty battery bay), so BAT2 is the machine's battery.
    const auto internal = reader.internalBattery();
    ASSERT_TRUE(internal.has_value());
    EXPECT_EQ(internal->name, "BAT2");

    // A name with a path in it, or one that no supply has, gives no result instead of a supply
    // with empty fields.
    EXPECT_FALSE(reader.read("../BAT2").has_value());
    EXPECT_FALSE(reader.read("missing").has_value());
}
