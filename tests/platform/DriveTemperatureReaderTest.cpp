/*
 * Turns the block devices of a sysfs tree into drive descriptions and checks how each is judged:
 * virtual or real, internal or removable, awake or suspended, with its SMART kind and the hwmon
 * file for its temperature. Two tests read recorded machines as they stand. The third copies one
 * into a writable tree and changes it between calls on one kept reader, so its order matters: the
 * first call fills what the reader keeps, the edits follow, and the later calls tell kept data
 * from data read again.
 */
#include "platform/DriveTemperatureReader.h"

#include "platform/MachineFixture.h"
#include "platform/SysfsTreeBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestrevane::platform;
using testsupport::machineSys;

TEST(DriveTemperatureReader, ClassifiesDesktopDisks)
{
    const auto drives = DriveTemperatureReader(machineSys("desktop")).drives();
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].blockName, "loop0");
    EXPECT_TRUE(drives[0].isVirtual);

    // Positions 1 and 2 are sda and sdb, listed after loop0 and before sdc.
    for (int i : {1, 2}) {
        const DriveSource& sata = drives[static_cast<size_t>(i)];
        SCOPED_TRACE(sata.blockName.toStdString());
        EXPECT_FALSE(sata.isVirtual);
        EXPECT_TRUE(sata.isInternal);
        EXPECT_TRUE(sata.isAwake);
        EXPECT_EQ(sata.smart, DriveSmartKind::ata);
        EXPECT_TRUE(sata.hwmonInput.endsWith("/temp1_input"));
        EXPECT_EQ(sata.deviceNode, "/dev/" + sata.blockName);
    }
    EXPECT_EQ(drives[1].model, "Samsung SSD 870");
    EXPECT_EQ(drives[2].model, "WDC WD40EFRX-68N");

    const DriveSource& stick = drives[3];
    EXPECT_EQ(stick.blockName, "sdc");
    EXPECT_FALSE(stick.isInternal); // on USB and removable
    EXPECT_FALSE(stick.smart.has_value());
    EXPECT_TRUE(stick.hwmonInput.isEmpty());
}

TEST(DriveTemperatureReader, FindsTheNvmeControllerHwmon)
{
    const auto drives = DriveTemperatureReader(machineSys("laptop")).drives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].blockName, "nvme0n1");
    EXPECT_EQ(drives[0].smart, DriveSmartKind::nvme);
    EXPECT_TRUE(drives[0].isInternal);
    EXPECT_TRUE(drives[0].model.startsWith("SAMSUNG MZVL2512HCJQ"));
    EXPECT_TRUE(drives[0].hwmonInput.endsWith("device/hwmon1/temp1_input"));

    EXPECT_TRUE(DriveTemperatureReader(machineSys("bare")).drives().empty());
}

TEST(DriveTemperatureReader, AKeptReaderDescribesOnlyNewDisksButReadsThePowerStateEveryTime)
{
    namespace fs = std::filesystem;
    const testsupport::SysfsTree tree;
    const fs::path base = fs::canonical(tree.root().toStdString());
    const fs::path sys = base / "sys";
    fs::copy(machineSys("desktop").toStdString(), sys, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const QString root = QString::fromStdString(sys.string());
    const fs::path sdaDevice = fs::canonical(sys / "block/sda/device");
    const fs::path sdbDevice = fs::canonical(sys / "block/sdb/device");
    const auto write = [&](const fs::path& path, const QByteArray& text) {
        tree.write(QString::fromStdString(fs::relative(path, base).string()), text);
    };

    DriveTemperatureReader kept(root);
    // The first drives(false) has nothing kept to reuse, so it must match a fresh reader; it also
    // fills the descriptions that the edits below are tested against.
    ASSERT_EQ(kept.drives(false), DriveTemperatureReader(root).drives());

    // The same disk: its description is kept, its power state is read again.
    write(sdaDevice / "model", "Renamed model");
    write(sdaDevice / "power/runtime_status", "suspended");
    // Another disk under a known name (a new parent device): described afresh.
    const fs::path fresh = sdbDevice.parent_path() / "fresh";
    // Copying before removing keeps both directories alive at once, so the new one cannot get the
    // old one's inode number; only the path and name end up the same.
    fs::copy(sdbDevice, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(sdbDevice);
    fs::rename(fresh, sdbDevice);
    write(sdbDevice / "model", "Replacement disk");

    const auto again = kept.drives(false);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[1].model, "Samsung SSD 870");
    EXPECT_FALSE(again[1].isAwake);
    EXPECT_EQ(again[2].model, "Replacement disk");

    // Describing everything again sees the change of the known disk too, like a fresh reader.
    const auto all = kept.drives(true);
    // Passing true describes sda anew although its name and device are unchanged; with false the
    // old model still came back above.
    EXPECT_EQ(all[1].model, "Renamed model");
    EXPECT_EQ(all, DriveTemperatureReader(root).drives());
}
