#include "platform/DriveTemperatureReader.h"

#include "platform/MachineFixture.h"

#include <gtest/gtest.h>

using namespace kestrevane::platform;
using testsupport::machineSys;

TEST(DriveTemperatureReader, ClassifiesDesktopDisks)
{
    const auto drives = DriveTemperatureReader(machineSys("desktop")).drives();
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].blockName, "loop0");
    EXPECT_TRUE(drives[0].isVirtual);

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
