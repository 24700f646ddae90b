// The strip's compact and spoken formatters, including the rounding edges and the locale's
// decimal separator.
#include "strip/StripFormatters.h"

#include "core/MetricStore.h"
#include "support/NonFinite.h"
#include "support/TestSupport.h"

#include "StripTestPrinting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

// The expected text is UTF-8, because the tables contain the dash shown for values that are not
// finite.
struct TextCase {
    double input;
    const char* expected;
};

// Uses EXPECT and prints the input, so one run reports each wrong row of a table.
void expectTable(const std::function<QString(double)>& format, std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(format(c.input), QString::fromUtf8(c.expected)) << "input " << c.input;
    }
}

} // namespace

// Infinity is refused, not clamped to 100. The huge finite input needs the clamp before any
// conversion to int, which could not hold it.
TEST(StripFormatters, WholePercentClampsAfterRoundingAndRefusesNonFinite) {
    EXPECT_EQ(wholePercent(42.5), 43);
    EXPECT_EQ(wholePercent(-3), 0);
    EXPECT_EQ(wholePercent(1e300), 100);
    EXPECT_EQ(wholePercent(notANumber), std::nullopt);
    EXPECT_EQ(wholePercent(infinity), std::nullopt);
}

TEST(StripFormatters, CompactNumbers) {
    // One decimal is kept while the rounded figure stays below 10: 9.94 gives 9.9, but 9.96 would
    // read 10.0 and so becomes 10. Rounding can also change the unit, as 999.6 becomes 1.0T.
    expectTable(compactGigabytes, {{9.94, "9.9G"}, {9.96, "10G"}, {512.4, "512G"}, {999.6, "1.0T"},
                                   {2500, "2.5T"}, {1e9, "99.0T"}, {-4, "0.0G"}, {notANumber, "—"}});
    // Unlike gigabytes, 999.6 stays at 999K here, while 999600 moves up to 1.0G. Past the largest
    // unit the text is capped and marked with a plus.
    expectTable(compactRate, {{0, "0K"}, {999.4, "999K"}, {999.6, "999K"}, {1200, "1.2M"}, {9960, "10M"},
                              {999600, "1.0G"}, {1e12, "999T+"}, {2e9, "2.0T"}, {-1, "0K"}, {infinity, "—"}});
    expectTable(formatCompactCount, {{0, "0"}, {999.4, "999"}, {1500, "1.5K"}, {12345, "12K"},
                                     {2.5e6, "2.5M"}, {3e9, "3.0B"}, {1e12, "999B+"}, {notANumber, "—"}});
    expectTable(compactWatts, {{4.44, "4.4W"}, {9.96, "10W"}, {45.4, "45W"}, {5000, "999W"}, {-3, "0.0W"},
                               {notANumber, "—"}});
    EXPECT_EQ(compactRPM(2400), QStringLiteral("2400"));
    EXPECT_EQ(compactRPM(12345), QStringLiteral("12k"));
    EXPECT_EQ(compactRPM(500000), QStringLiteral("99k"));
    EXPECT_EQ(compactRPM(-5), QStringLiteral("0"));
}

TEST(StripFormatters, CompactNumbersUseTheLocaleDecimalSeparator) {
    // Declared first, so the formatters below run under the German locale.
    testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(compactRate(999600), QStringLiteral("1,0G"));
    EXPECT_EQ(compactGigabytes(9.5), QStringLiteral("9,5G"));
    EXPECT_EQ(formatStripRate(2500000), (StripRateText{QStringLiteral("2,5"), QStringLiteral("GB/s")}));
    // Spoken values keep the point.
    EXPECT_EQ(spokenQuantity(4.5, QStringLiteral("watts")), QStringLiteral("4.5 watts"));
}

// Spoken quantities keep one decimal for small values (4.44 gives 4.4) and round larger ones to
// whole numbers (12.5 gives 13). Temperatures go in as Celsius, whatever unit is spoken.
TEST(StripFormatters, SpokenValues) {
    EXPECT_EQ(spokenQuantity(4.44, QStringLiteral("watts")), QStringLiteral("4.4 watts"));
    EXPECT_EQ(spokenQuantity(12.5, QStringLiteral("watts")), QStringLiteral("13 watts"));
    EXPECT_EQ(spokenQuantity(notANumber, QStringLiteral("watts")), QStringLiteral("unavailable"));
    EXPECT_EQ(spokenRate(12), QStringLiteral("12 kilobytes per second"));
    EXPECT_EQ(spokenRate(1500), QStringLiteral("1.5 megabytes per second"));
    EXPECT_EQ(spokenRate(2.5e6), QStringLiteral("2.5 gigabytes per second"));
    EXPECT_EQ(spokenPercent(120), QStringLiteral("100 per cent"));
    EXPECT_EQ(spokenTemperature(54.4, TemperatureUnit::celsius), QStringLiteral("54 degrees Celsius"));
    EXPECT_EQ(spokenTemperature(100, TemperatureUnit::fahrenheit), QStringLiteral("212 degrees Fahrenheit"));
    EXPECT_EQ(spokenRPM(2399.6), QStringLiteral("2400 rpm"));
}

// The unit is chosen after rounding, so 999.6 is 1.0 MB/s here although compactRate gives 999K.
// The decimal goes at 9950. A value that is not a number keeps the KB/s unit beside its dash.
TEST(StripFormatters, StripRateRows) {
    const std::vector<std::pair<double, StripRateText>> cases{
        {0, {"0", "KB/s"}},          {999.4, {"999", "KB/s"}},   {999.6, {"1.0", "MB/s"}},
        {9949, {"9.9", "MB/s"}},     {9950, {"10", "MB/s"}},     {2500000, {"2.5", "GB/s"}},
        {-5, {"0", "KB/s"}},         {notANumber, {"—", "KB/s"}},       {5e15, {"999", "TB/s"}},
        {999600, {"1.0", "GB/s"}}};
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(formatStripRate(input), expected) << input;
    }
}

// Charging shows the battery's power with a plus, discharging its magnitude (8.2, not the system's
// 12), and the adapter alone the system's power. A system figure of zero or not a number gives no
// text.
TEST(StripFormatters, BatteryWattsFollowsTheDirectionOfPower) {
    BatterySnapshot charging;
    charging.isCharging = true;
    charging.batteryWatts = 25;
    EXPECT_EQ(batteryWattsText(charging), QStringLiteral("+25W"));

    BatterySnapshot discharging;
    discharging.discharging = true;
    discharging.batteryWatts = -8.2;
    discharging.systemWatts = 12;
    EXPECT_EQ(batteryWattsText(discharging), QStringLiteral("8.2W"));

    BatterySnapshot adapter;
    adapter.isOnBatteryPower = false;
    adapter.systemWatts = 14;
    EXPECT_EQ(batteryWattsText(adapter), QStringLiteral("14W"));

    adapter.systemWatts = 0;
    EXPECT_EQ(batteryWattsText(adapter), std::nullopt);
    adapter.systemWatts = notANumber;
    EXPECT_EQ(batteryWattsText(adapter), std::nullopt);
}

TEST(StripFormatters, RecentRingMeanUsesTheLastFiveFiniteSamples) {
    MetricStore store(Date{0}, nullptr);
    // The ring is still empty, so the fallback is used, and it is rounded too.
    EXPECT_EQ(recentRingMean(store, HistoryKey::cpu, 41.6), 42);
    // The last five entries are 75, not a number, 74, 75 and 75. The 99 has to be outside the
    // window: with it, the six finite samples would average 78.67 and give 79.
    for (const double v : {99.0, 74.0, 75.0, notANumber, 74.0, 75.0, 75.0}) {
        store.push(HistoryKey::cpu, v);
    }
    EXPECT_EQ(recentRingMean(store, HistoryKey::cpu, 0), 75); // 74.75 over four finite samples
    // An empty ring with a fallback that is not a number ends at 0.
    EXPECT_EQ(recentRingMean(store, HistoryKey::gpu, notANumber), 0);
}
