// Sizes in the file manager's style and the " · " join the panels share.
#include "panels/ByteCountText.h"
#include "panels/JoinNonEmpty.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;

TEST(ByteCountText, DecimalUnitsWithTheirOwnPrecision) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},
        {0.9, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},            // whole KB, halves up
        {999'499, "999 KB"},
        {999'500, "1 MB"},         // 1000 KB is carried into the next unit
        {1'250'000, "1.3 MB"},     // one decimal for MB
        {12'000'000, "12 MB"},     // trailing zeros dropped
        {999'960'000, "1 GB"},
        {1'500'000'000, "1.5 GB"},
        {494'380'000'000, "494.38 GB"},
        {999'996'000'000, "1 TB"},
        {2'000'400'000'000, "2 TB"},
        {63'860'000'000'000, "63.86 TB"},
        {-5, "Zero KB"},
        {std::nan(""), "Zero KB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(byteCountText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    }
    // Past 1000 TB the count stays in TB; infinity is held to the largest count of bytes.
    EXPECT_EQ(byteCountText(1.5e15), QStringLiteral("1500 TB"));
    EXPECT_EQ(byteCountText(std::numeric_limits<double>::infinity()), QStringLiteral("9223372.04 TB"));
}

TEST(ByteCountText, GigabytesAreWholeBytesAndBadSizesADash) {
    EXPECT_EQ(gigabytesText(494.38), QStringLiteral("494.38 GB"));
    EXPECT_EQ(gigabytesText(0), QStringLiteral("Zero KB"));
    EXPECT_EQ(gigabytesText(0.000'000'000'5), QStringLiteral("Zero KB")); // half a byte
    EXPECT_EQ(gigabytesText(0.75), QStringLiteral("750 MB"));
    for (const double bad : {-0.001, std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(gigabytesText(bad), QStringLiteral("—")) << bad;
    }
}

TEST(ByteCountText, FollowsTheLocalesDecimalSeparator) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(gigabytesText(494.38), QStringLiteral("494,38 GB"));
    EXPECT_EQ(byteCountText(1'250'000), QStringLiteral("1,3 MB"));
    QLocale::setDefault(saved);
}

TEST(JoinNonEmpty, SkipsEmptyPartsAndKeepsOrder) {
    EXPECT_EQ(joinNonEmpty({}), QString());
    EXPECT_EQ(joinNonEmpty({QString(), QString()}), QString());
    EXPECT_EQ(joinNonEmpty({QStringLiteral("Root"), QString()}), QStringLiteral("Root"));
    EXPECT_EQ(joinNonEmpty({QString(), QStringLiteral("a"), QString(), QStringLiteral("b")}),
              QStringLiteral("a · b"));
}
