/*
 * Checks that hwmon channels of a sysfs tree can be read through four-character keys. readKey()
 * takes the two steps the layer needs, first the key's info and then the bytes decoded with it,
 * and gives nullopt if either step fails. The first test compares prepared machines with known
 * values, the second one breaks single channels.
 */
#include "samplers/SMCConnection.h"

#include "HardwareSamplerSupport.h"
#include "platform/SysfsTreeBuilder.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace kestrevane::smc;

namespace {

std::optional<double> readKey(const Connection* conn, const char* key)
{
    const auto info = smcKeyInfo(conn, fourCharCode(QLatin1String(key)));
    if (!info) return std::nullopt;
    return smcReadBytes(conn, fourCharCode(QLatin1String(key)), *info);
}

} // namespace

TEST(SMCConnection, OffersHwmonChannelsAsTypedKeys)
{
    const auto desktop = Connection::open(testsupport::machineSys("desktop"));
    ASSERT_NE(desktop, nullptr);
    struct Case {
        const char* key;
        std::optional<double> value;
    };
    // FNum is 3, so fan keys run from F0 to F2 and F3Ac has no value. Fan 1 has a speed but no
    // maximum, and the missing one stays nullopt instead of becoming 0.
    const Case cases[] = {
        {"FNum", 3.0},   {"F0Ac", 1210.0}, {"F0Mx", 3300.0},  {"F1Ac", 1123.0}, {"F1Mx", std::nullopt},
        {"F2Ac", 856.0}, {"F3Ac", std::nullopt}, {"Tp00", 48.25}, {"Tc00", 54.125}, {"Tg01", 61.0},
        {"Pw00", 45.0},  {"Ir00", 12.5},   {"TH0x", std::nullopt}, {"XXXX", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readKey(desktop.get(), c.key), c.value);
    }
    EXPECT_EQ(smcKeyInfo(desktop.get(), fourCharCode("FNum")), (KeyInfo{1, typeUi8}));
    EXPECT_EQ(smcKeyInfo(desktop.get(), fourCharCode("Tp00")), (KeyInfo{4, typeFlt}));

    // "#KEY" counts every key and the index walk names each of them once.
    const auto count = readKey(desktop.get(), "#KEY");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, desktop->keyCount());
    QStringList walked;
    for (uint32_t i = 0; i < desktop->keyCount(); ++i) {
        const auto code = smcKeyAtIndex(desktop.get(), i);
        ASSERT_TRUE(code.has_value());
        walked << keyText(*code);
    }
    // removeDuplicates() returns how many entries it removed, so 0 means that no key came up
    // twice.
    EXPECT_EQ(walked.removeDuplicates(), 0);
    EXPECT_TRUE(walked.contains("#KEY"));
    // Valid indexes end at keyCount() - 1.
    EXPECT_FALSE(smcKeyAtIndex(desktop.get(), desktop->keyCount()).has_value());

    const auto laptop = Connection::open(testsupport::machineSys("laptop"));
    ASSERT_NE(laptop, nullptr);
    // The float literal matters: 38.85f widened to double is not equal to the double 38.85.
    EXPECT_EQ(readKey(laptop.get(), "TH0x"), 38.85f); // served as a single-precision float
    EXPECT_EQ(readKey(laptop.get(), "FNum"), 1.0);

    // A machine without channels gives a null connection, and the key functions accept that null
    // and return nullopt.
    EXPECT_EQ(Connection::open(testsupport::machineSys("bare")), nullptr);
    EXPECT_FALSE(smcKeyInfo(nullptr, fourCharCode("FNum")).has_value());
}

TEST(SMCConnection, UnreadableChannelsGiveNoValue)
{
    testsupport::SysfsTree tree;
    tree.write("class/hwmon/hwmon0/name", "coretemp");
    tree.write("class/hwmon/hwmon0/temp2_label", "Core 0");
    tree.write("class/hwmon/hwmon0/temp2_input", "51000");
    tree.write("class/hwmon/hwmon0/temp3_label", "Core 1");
    // Not a number, so Tp01 must give no value, while its neighbour still reads 51000 m°C as 51.0.
    tree.write("class/hwmon/hwmon0/temp3_input", "x");
    tree.write("class/hwmon/hwmon1/name", "thinkpad");
    tree.write("class/hwmon/hwmon1/fan1_input", "2000");
    const auto conn = Connection::open(tree.root());
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(readKey(conn.get(), "Tp00"), 51.0);
    EXPECT_FALSE(readKey(conn.get(), "Tp01").has_value());
    // Removing the file after open() shows that the value is read on demand, not kept from
    // opening.
    tree.remove("class/hwmon/hwmon1/fan1_input");
    EXPECT_FALSE(readKey(conn.get(), "F0Ac").has_value());
    // Tp00 was readable above; only the size of 0 makes this read fail.
    EXPECT_FALSE(smcReadBytes(conn.get(), fourCharCode("Tp00"), KeyInfo{0, typeFlt}).has_value());
}
