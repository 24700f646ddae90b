// Disk readers over recorded trees: whole-disk counters, mounts, volume details.
#include "platform/DiskStatsReader.h"
#include "platform/MachineFixture.h"
#include "platform/MountInfoReader.h"
#include "platform/VolumeDetailsReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane::platform;

TEST(DiskStatsReader, CountsWholeDisksOnceOnEachMachine) {
    struct Case { const char* machine; DiskCounters expected; };
    const Case cases[] = {
        // nvme0n1 only: partitions, loop, zram and the dm device stacked on nvme0n1p2 are left out.
        {"linux-hybrid8", {200000ull * 512, 400000ull * 512, 1000, 2000}},
        // vda only.
        {"linux-vm", {3039986ull * 512, 1376664ull * 512, 32606, 19600}},
        // No /sys/block: naming rules keep nvme0n1 and sda, drop partitions, dm and ram.
        {"linux-laptop-wifi", {(800000ull + 4000) * 512, (600000ull + 2000) * 512, 4100, 3050}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiskStatsReader(testsupport::fixture(c.machine)).read(), c.expected) << c.machine;
    }
    EXPECT_FALSE(DiskStatsReader(testsupport::fixture("no-such-machine")).read());
}

TEST(DiskStatsReader, NamingRulesWithoutSysBlock) {
    const DiskStatsReader reader(testsupport::fixture("no-such-machine"));
    for (const char* whole : {"sda", "sdaa", "nvme0n1", "mmcblk0", "vdb", "xvda", "nbd0"}) {
        EXPECT_TRUE(reader.isWholeDisk(whole)) << whole;
    }
    for (const char* part : {"sda1", "nvme0n1p3", "mmcblk0p1", "vdb2", "loop3", "ram0", "zram0", "dm-1", "md127", ""}) {
        EXPECT_FALSE(reader.isWholeDisk(part)) << part;
    }
}

TEST(DiskStatsReader, TruncatedLinesAreIgnored) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("proc"));
    QFile file(dir.filePath("proc/diskstats"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(" 8 0 sda 10 0 20 0 30 0 40 0 0 0 0\n 8 16 sdb 1 0 2\n 8 32 sdc x 0 2 0 3 0 4 0 0 0 0\n");
    file.close();
    EXPECT_EQ(DiskStatsReader(dir.path()).read(), (DiskCounters{20 * 512, 40 * 512, 10, 30}));
}

TEST(MountInfoReader, KeepsRealVolumesOnceRootFirst) {
    const auto hybrid = MountInfoReader(testsupport::fixture("linux-hybrid8")).read();
    ASSERT_TRUE(hybrid);
    // sysfs, proc, tmpfs, the /home bind of the root file system and the squashfs snap are left out.
    ASSERT_EQ(hybrid->size(), 2u);
    EXPECT_EQ((*hybrid)[0].mountPoint, QStringLiteral("/"));
    EXPECT_EQ((*hybrid)[0].source, QStringLiteral("/dev/mapper/vg-root"));
    EXPECT_EQ((*hybrid)[1].mountPoint, QStringLiteral("/boot/efi"));

    const auto laptop = MountInfoReader(testsupport::fixture("linux-laptop-wifi")).read();
    ASSERT_TRUE(laptop);
    ASSERT_EQ(laptop->size(), 3u); // the stick's second mount is the same device
    EXPECT_EQ((*laptop)[2].mountPoint, QStringLiteral("/media/user/USB STICK"));

    const auto vm = MountInfoReader(testsupport::fixture("linux-vm")).read();
    ASSERT_TRUE(vm);
    ASSERT_EQ(vm->size(), 1u); // the NFS share is not local
    EXPECT_FALSE(MountInfoReader(testsupport::fixture("no-such-machine")).read());
}

TEST(MountInfoReader, RootListedFirstEvenWhenMountedLateAndMalformedLinesSkipped) {
    const auto entries = MountInfoReader::parse("30 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
                                                "garbage line\n"
                                                "31 1 8:3 / /x rw - ext4\n"
                                                "29 1 8:1 / / rw shared:1 - btrfs /dev/sda1 rw\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/"));
    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/data"));
    EXPECT_EQ(MountInfoReader::unescape("a\\040b\\134c\\0"), QStringLiteral("a b\\c\\0"));
}

TEST(VolumeDetailsReader, LabelsAndInternalDevices) {
    const QString root = testsupport::fixture("linux-laptop-wifi");
    const VolumeDetailsReader reader(root);
    const auto mounts = *MountInfoReader(root).read();
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_FALSE(reader.label(mounts[0]));                          // root has no label
    EXPECT_EQ(reader.label(mounts[2]), QStringLiteral("USB STICK")); // udev's \x20 decoded
    EXPECT_TRUE(reader.isInternal(mounts[0]));  // dm device
    EXPECT_TRUE(reader.isInternal(mounts[1]));  // NVMe partition
    EXPECT_FALSE(reader.isInternal(mounts[2])); // removable USB stick
    EXPECT_FALSE(reader.isInternal(MountEntry{"/x", "ext4", "/dev/sdz1", "8:99"}));

    const VolumeDetailsReader hybrid(testsupport::fixture("linux-hybrid8"));
    EXPECT_EQ(hybrid.label(MountEntry{"/", "ext4", "/dev/mapper/vg-root", "254:0"}), QStringLiteral("fedora"));
}
