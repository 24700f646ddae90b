/*
 * Checks how drive temperatures are decoded from NVMe and ATA data pages, and read from hwmon
 * files and device paths. The functions return 0 or a negative errno and deliver the value through
 * a pointer. Each output is therefore preset, and the failing cases also check that the preset
 * survives. Pages are either built byte by byte or loaded from recorded fixtures.
 */
#include "drivetemp.h"

#include "platform/SysfsTreeBuilder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using Page = std::array<uint8_t, DRIVETEMP_PAGE_SIZE>;

// Puts an ATA attribute entry with `id` and raw low byte `raw` at slot `slot`.
void putAttribute(Page& page, int slot, uint8_t id, uint8_t raw)
{
    // The table starts after a 2-byte header and each entry takes 12 bytes, so slot 7 begins at
    // byte 86. The slot is not range-checked; the ATA table has 30, numbered 0 to 29.
    uint8_t* entry = page.data() + 2 + slot * 12;
    entry[0] = id;
    entry[3] = 100; // current value, must be ignored
    entry[5] = raw;
}

} // namespace

TEST(DriveTempDecode, NvmeCompositeTemperatureIsLittleEndianBytesOneAndTwo)
{
    Page page{};
    page[0] = 0xFF; // critical warning byte is not part of the temperature
    // Swapped bytes would give 0x2C01, or 11265, and starting one byte early would give 0x2CFF, or
    // 11519, so either mistake shows.
    page[1] = 0x2C; // 300 K = 0x012C
    page[2] = 0x01;
    uint16_t kelvin = 0;
    ASSERT_EQ(drivetemp_nvme_kelvin(page.data(), &kelvin), 0);
    EXPECT_EQ(kelvin, 300);
}

TEST(DriveTempDecode, AtaTakesFirstTemperatureAttributeInTableOrder)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<int, uint8_t, uint8_t>> entries; // slot, id, raw
        int expectedRc;
        int32_t expected;
    };
    // Position decides, not the id: 190 in slot 2 beats 194 in slot 3, and the reverse order gives
    // 194. Raw 200 would come out as -56 if read as a signed byte. The last row holds plausible
    // values, 40 and 41, under ids that must not be taken for a temperature.
    const Case cases[] = {
        {"194 alone", {{0, 5, 0}, {7, 194, 38}}, 0, 38},
        {"190 before 194", {{2, 190, 31}, {3, 194, 44}}, 0, 31},
        {"194 before 190", {{2, 194, 44}, {3, 190, 31}}, 0, 44},
        {"last slot counts", {{29, 194, 51}}, 0, 51},
        {"raw byte above 127 stays unsigned", {{0, 194, 200}}, 0, 200},
        {"no temperature attribute", {{0, 9, 40}, {1, 12, 41}}, -ENOENT, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page{};
        for (const auto& [slot, id, raw] : c.entries) {
            putAttribute(page, slot, id, raw);
        }
        int32_t celsius = -1;
        EXPECT_EQ(drivetemp_ata_celsius(page.data(), &celsius), c.expectedRc);
        EXPECT_EQ(celsius, c.expected);
    }
}

TEST(DriveTempDecode, HwmonFileReadsMillidegreesAndRejectsGarbage)
{
    testsupport::SysfsTree tree;
    tree.write("ok", "38850");
    tree.write("negative", "-5000");
    tree.write("garbage", "38850x");
    tree.write("empty", "");
    tree.writeUnreadable("folder");
    struct Case {
        const char* file;
        int rc;
        int64_t value;
    };
    // The whole text must be a number, so "38850x" is refused rather than cut to 38850. Failures
    // to open or read keep their own errno instead of becoming -EINVAL. No file contains 7, so
    // finding it afterwards means nothing was written.
    for (const Case& c : {Case{"ok", 0, 38850}, Case{"negative", 0, -5000}, Case{"garbage", -EINVAL, 7},
                          Case{"empty", -EINVAL, 7}, Case{"missing", -ENOENT, 7}, Case{"folder", -EISDIR, 7}}) {
        SCOPED_TRACE(c.file);
        int64_t value = 7;
        // Held in a variable because constData() points into it and must stay valid during the
        // call.
        const QByteArray path = QFile::encodeName(tree.root() + "/" + c.file);
        EXPECT_EQ(drivetemp_read_hwmon_millicelsius(path.constData(), &value), c.rc);
        EXPECT_EQ(value, c.value);
    }
}

TEST(DriveTempDecode, RawReadsRefuseAnythingButADeviceNode)
{
    uint16_t kelvin = 1;
    int32_t celsius = 1;
    EXPECT_EQ(KVNVMeTemperatureKelvin("relative/nvme0", &kelvin), -EINVAL);
    EXPECT_EQ(KVATATemperatureCelsius(nullptr, &celsius), -EINVAL);
    // Only the sign is checked here, since the exact errno for an absent device is not part of
    // what this test pins.
    EXPECT_LT(KVNVMeTemperatureKelvin("/dev/kestrevane-no-such-device", &kelvin), 0);
    EXPECT_EQ(kelvin, 1);
    EXPECT_EQ(celsius, 1);
}

namespace {

Page pageFromFixture(const char* name)
{
    Page page{};
    QFile file(testsupport::fixturePath(QStringLiteral("smart/") + QLatin1String(name)));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // Copies at most one page; a shorter file leaves the rest zero, and one that cannot be
        // opened yields an all-zero page.
        std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), DRIVETEMP_PAGE_SIZE), page.begin());
    }
    return page;
}

} // namespace

TEST(DriveTempDecode, RecordedSmartPages)
{
    uint16_t kelvin = 0;
    // The temporary page lives until the end of the full expression, so its data pointer is valid
    // for this call but must not be kept.
    ASSERT_EQ(drivetemp_nvme_kelvin(pageFromFixture("nvme-smart-log.bin").data(), &kelvin), 0);
    EXPECT_EQ(kelvin, 312); // not temperature sensor 1 (316 K at byte 200)

    struct Case {
        const char* file;
        int rc;
        int32_t celsius;
    };
    for (const Case& c : {Case{"ata-ssd-smart-data.bin", 0, 31}, Case{"ata-hdd-smart-data.bin", 0, 36},
                          Case{"ata-no-temperature-smart-data.bin", -ENOENT, -1}}) {
        SCOPED_TRACE(c.file);
        int32_t celsius = -1;
        EXPECT_EQ(drivetemp_ata_celsius(pageFromFixture(c.file).data(), &celsius), c.rc);
        EXPECT_EQ(celsius, c.celsius);
    }
}
