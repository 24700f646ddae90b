/*
 * Checks rounding of doubles to whole numbers, percentages and text, where a value too large for
 * the integer type must be clamped before the cast, since casting it directly is undefined
 * behaviour.
 */
#include "core/SafeRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrevane {
namespace {

TEST(SafeRounding, RoundsHalvesAwayFromZeroAndClampsBeforeConverting) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        std::optional<int> percent;
        QString text;
    };
    // Percentages are held within 0 to 100 but the text is not, so -2.5 gives 0 and "-3". NaN and
    // infinities give no percentage and a dash.
    const Case cases[] = {
        {2.5, 3, QStringLiteral("3")},
        {-2.5, 0, QStringLiteral("-3")},
        {99.6, 100, QStringLiteral("100")},
        {250.0, 100, QStringLiteral("250")},
        {1e300, 100, QStringLiteral("9223372036854775807")},
        {-1e300, 0, QStringLiteral("-9223372036854775808")},
        {nan, std::nullopt, QStringLiteral("\u2014")},
        {inf, std::nullopt, QStringLiteral("\u2014")},
        {-inf, std::nullopt, QStringLiteral("\u2014")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeWholePercent(c.value), c.percent) << c.value;
        EXPECT_EQ(safeRoundText(c.value), c.text) << c.value;
    }
    EXPECT_EQ(safeRound(7.4, 0, 5), 5);
    // A lower bound above the upper one gives no value.
    EXPECT_EQ(safeRound(3.0, 5, 0), std::nullopt);
}

}  // namespace
}  // namespace kestrevane
