/*
 * Finds graphics cards in a sysfs tree, picks a primary one and reads how busy a card is. A card
 * from gpus() or primary() goes to the static readActivity, which leaves a figure empty when the
 * card does not offer it, so callers must check each one. A small tree built by hand sets an awake
 * card against a suspended one. Naming is a separate step that looks up vendor and device ids in a
 * PCI id database.
 */
#include "platform/DrmGpuReader.h"

#include "platform/MachineFixture.h"
#include "platform/SysfsTreeBuilder.h"

#include <gtest/gtest.h>

using namespace kestrevane::platform;
using testsupport::machineSys;

TEST(DrmGpuReader, FindsCardsAndTheirActivity)
{
    const auto desktop = DrmGpuReader(machineSys("desktop")).gpus();
    ASSERT_EQ(desktop.size(), 1u); // connectors and render nodes are not cards
    EXPECT_EQ(desktop[0].card, "card1");
    EXPECT_EQ(desktop[0].driver, "amdgpu");
    EXPECT_EQ(desktop[0].pciVendor, "1002");
    EXPECT_EQ(desktop[0].pciDevice, "73bf");
    EXPECT_TRUE(desktop[0].bootVga);
    const auto amd = DrmGpuReader::readActivity(desktop[0]);
    EXPECT_EQ(amd.busyPercent, 37.0);
    EXPECT_EQ(amd.vramUsedBytes, 3758096384);
    EXPECT_EQ(amd.vramTotalBytes, 17163091968);
    EXPECT_FALSE(amd.idleResidencyMs.has_value());

    const auto laptop = DrmGpuReader(machineSys("laptop")).primary();
    ASSERT_TRUE(laptop.has_value());
    EXPECT_EQ(laptop->driver, "i915");
    const auto intel = DrmGpuReader::readActivity(*laptop);
    // The i915 card offers idle time rather than load. RC6 residency is a running total in
    // milliseconds, so a percentage needs two readings and the time between them; one call cannot
    // fill busyPercent.
    EXPECT_FALSE(intel.busyPercent.has_value());
    EXPECT_FALSE(intel.vramTotalBytes.has_value());
    EXPECT_EQ(intel.idleResidencyMs, 1234500);

    EXPECT_FALSE(DrmGpuReader(machineSys("bare")).primary().has_value());
}

TEST(DrmGpuReader, SleepingDiscreteGpuIsNotWokenNorPreferred)
{
    // A hybrid laptop: the Intel GPU drives the display, the amdgpu card is runtime-suspended.
    testsupport::SysfsTree tree;
    tree.write("class/drm/card0/device/uevent", "DRIVER=i915");
    tree.write("class/drm/card0/device/boot_vga", "1");
    tree.write("class/drm/card0/gt/gt0/rc6_residency_ms", "5000");
    tree.write("class/drm/card1/device/uevent", "DRIVER=amdgpu");
    tree.write("class/drm/card1/device/boot_vga", "0");
    tree.write("class/drm/card1/device/power/runtime_status", "suspended");
    // Bait for a reader that opens the files of a sleeping card: busyPercent would then be 99
    // instead of 0, and vramUsedBytes would hold 1000 instead of staying empty.
    tree.write("class/drm/card1/device/gpu_busy_percent", "99");
    tree.write("class/drm/card1/device/mem_info_vram_used", "1000");

    const auto primary = DrmGpuReader(tree.root()).primary();
    ASSERT_TRUE(primary.has_value());
    EXPECT_EQ(primary->card, "card0");

    const auto cards = DrmGpuReader(tree.root()).gpus();
    ASSERT_EQ(cards.size(), 2u);
    const auto asleep = DrmGpuReader::readActivity(cards[1]);
    EXPECT_TRUE(asleep.suspended);
    EXPECT_EQ(asleep.busyPercent, 0.0); // idle, without reading (and waking) the card
    EXPECT_FALSE(asleep.vramUsedBytes.has_value());
}

TEST(DrmGpuReader, NamesDevicesFromThePciDatabase)
{
    const PciIdNames names(testsupport::fixturePath("hwdata/pci.ids"));
    struct Case {
        const char* vendor;
        const char* device;
        const char* name;
    };
    // Ids work with or without the 0x prefix. AMD, Intel and NVIDIA appear under short names,
    // while vendor 1af4 keeps its longer one. An empty name is the answer for an unknown pair and
    // for an id such as "zz" that is not hexadecimal.
    const Case cases[] = {
        {"0x1002", "0x73bf", "AMD Radeon RX 6800/6800 XT / 6900 XT"},
        {"8086", "46a6", "Intel Iris Xe Graphics"},
        {"0x10de", "0x2204", "NVIDIA GeForce RTX 3090"},
        {"0x1af4", "0x1050", "Red Hat, Inc. Virtio 1.0 GPU"},
        {"0x1002", "0x0e3a", ""}, // a subsystem id is not a device
        {"0x1002", "0xffff", ""},
        {"0x0014", "0x73bf", ""}, // device id of another vendor
        {"zz", "73bf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(names.name(QLatin1String(c.vendor), QLatin1String(c.device)), QLatin1String(c.name));
    }
    EXPECT_EQ(PciIdNames(QStringLiteral("/nonexistent/pci.ids")).name("1002", "73bf"), "");
}
