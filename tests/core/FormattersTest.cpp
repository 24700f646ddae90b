/*
 * Pins the exact text the formatters produce for decimals, storage sizes, rates, durations,
 * temperatures and history values, and the severity derived from thermal state. Most tests run a
 * table of inputs through one function and name the row with SCOPED_TRACE, so a failure points to
 * its input. Tests whose output has a decimal separator first set a ScopedLocale, since the
 * formatters read the default locale at call time. The rows cluster around rounding edges, unit
 * changes, negative zero and non-finite input, because the formatters differ in how they treat
 * these.
 */
#include "core/Formatters.h"
#include "core/TemperatureUnit.h"

#include "support/NonFinite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using namespace kestrevane;

namespace {

const QString dash = QStringLiteral("—");

QLocale usLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
QLocale germanLocale() { return QLocale(QLocale::German, QLocale::Germany); }

// Expected texts hold characters such as "°" and "·", so their bytes are decoded as UTF-8
// explicitly.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(FormatDecimal, FixedNotationWithPrintfRoundingAndNoGrouping)
{
    testsupport::ScopedLocale locale(usLocale());
    struct Case {
        int decimals;
        double value;
        const char* expected;
    };
    // Ties are judged on the stored binary value. 0.125 is an exact half at two decimals and goes
    // to the even digit, giving 0.12, while 0.375 goes up to 0.38. The 1e21 row goes beyond 64-bit
    // integers, so the digits cannot come from an integer conversion.
    const Case cases[] = {
        {1, 3.14159, "3.1"},
        {2, 3.14159, "3.14"},
        {0, 3.6, "4"},
        {-2, 3.6, "4"},              // a negative count behaves as 0
        {-1, 3.14159, "3"},
        {0, 1234567.0, "1234567"}, // no grouping separator
        {2, 1234567.891, "1234567.89"},
        // Exact binary halves follow printf: ties go to the even digit.
        {0, 2.5, "2"},
        {0, 3.5, "4"},
        {2, 0.125, "0.12"},
        {2, 0.375, "0.38"},
        // 0.05 lies just above the half in binary, so it rounds up.
        {1, 0.05, "0.1"},
        {1, -0.06, "-0.1"},
        {3, 1e21, "1000000000000000000000.000"},
        {1, infinity, "—"},
        {1, -infinity, "—"},
        {2, notANumber, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " / " << c.value);
        EXPECT_EQ(formatDecimal(c.decimals, c.value), q(c.expected));
    }
}

TEST(FormatDecimal, ResultsThatShowOnlyZerosCarryNoMinusSign)
{
    // The sign is dropped only when every digit shown is zero: -0.04 rounds to 0.0 and loses it.
    // -0.05 is stored slightly beyond the half, rounds to -0.1 and keeps it.
    testsupport::ScopedLocale locale(usLocale());
    EXPECT_EQ(formatDecimal(1, -0.04), u"0.0");
    EXPECT_EQ(formatDecimal(0, -0.0), u"0");
    EXPECT_EQ(formatDecimal(2, -0.001), u"0.00");
    EXPECT_EQ(formatDecimal(0, -0.4), u"0");
    EXPECT_EQ(formatDecimal(1, -0.05), u"-0.1");
}

TEST(FormatDecimal, UsesTheDefaultLocalesDecimalSeparatorOnEveryCall)
{
    {
        testsupport::ScopedLocale locale(germanLocale());
        EXPECT_EQ(formatDecimal(1, 3.14159), u"3,1");
        EXPECT_EQ(formatDecimal(2, 1234.5), u"1234,50"); // no grouping in German either
        EXPECT_EQ(formatDecimal(0, 12.0), u"12");
        EXPECT_EQ(formatDecimal(1, notANumber), dash);
    }
    // The German locale has left its scope here, so a separator remembered from the first calls
    // would still give "3,1".
    testsupport::ScopedLocale locale(QLocale::c());
    EXPECT_EQ(formatDecimal(1, 3.14159), u"3.1");
}

TEST(FormatStorageGB, ChoosesMegabytesGigabytesOrTerabytesAtTheRoundedThresholds)
{
    testsupport::ScopedLocale locale(usLocale());
    struct Case {
        double gigabytes;
        const char* expected;
    };
    // The unit is chosen after rounding, so "1000 MB" or "1000.0 GB" never appears in these rows.
    // 0.9994 GB is 999.4 MB and stays "999 MB", while 999.96 GB would round to 1000.0 and becomes
    // "1.00 TB". MB has no decimals, GB one and TB two. Negative and non-finite sizes show as "0
    // MB", not as a dash.
    const Case cases[] = {
        {0.5, "500 MB"},
        {0.0004, "0 MB"},
        {0.0015, "2 MB"},
        {0.9994, "999 MB"},
        {0.9996, "1.0 GB"},  // 999.6 MB rounds to 1000 MB, so it is shown in GB
        {1.0, "1.0 GB"},
        {512.34, "512.3 GB"},
        {999.94, "999.9 GB"},
        {999.96, "1.00 TB"}, // rounds to 1000.0 GB
        {2500.0, "2.50 TB"},
        {-3.0, "0 MB"},
        {notANumber, "0 MB"},
        {infinity, "0 MB"},
        {-infinity, "0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gigabytes);
        EXPECT_EQ(formatStorageGB(c.gigabytes), q(c.expected));
    }

    // Both locale objects live until the end of the test, and C++ destroys them in reverse order,
    // the German one first.
    testsupport::ScopedLocale german(germanLocale());
    EXPECT_EQ(formatStorageGB(1.5), u"1,5 GB");
    EXPECT_EQ(formatStorageGB(2500.0), u"2,50 TB");
    EXPECT_EQ(formatStorageGB(0.5), u"500 MB");
}

TEST(FormatRateKBs, ChoosesTheUnitAtTheRoundedThresholds)
{
    testsupport::ScopedLocale locale(usLocale());
    struct Case {
        double kbs;
        const char* number;
        const char* unit;
    };
    // Input is in KB/s and the steps are 1000. 998.5 tells the rounding modes apart: half away
    // from zero gives 999, half to even would give 998. 999949 is 999.949 MB/s and still shows as
    // 999.9, but 999960 would round to 1000.0 MB/s and so moves on to "1.00 GB/s".
    const Case cases[] = {
        {999.4, "999", "KB/s"},
        {999.5, "1.0", "MB/s"}, // whole numbers round half away from zero
        {999.6, "1.0", "MB/s"},
        {0.5, "1", "KB/s"},
        {0.49, "0", "KB/s"},
        {998.5, "999", "KB/s"},
        {1500.0, "1.5", "MB/s"},
        {999949.0, "999.9", "MB/s"},
        {999960.0, "1.00", "GB/s"},
        {1234567.0, "1.23", "GB/s"},
        {-5.0, "0", "KB/s"},
        {notANumber, "0", "KB/s"},
        {infinity, "0", "KB/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kbs);
        EXPECT_EQ(formatRateKBs(c.kbs), (RateText{q(c.number), q(c.unit)}));
    }
    EXPECT_EQ(formatRateKBs(1500.0).joined(), u"1.5 MB/s");

    testsupport::ScopedLocale german(germanLocale());
    EXPECT_EQ(formatRateKBs(1500.0).number, u"1,5");
    EXPECT_EQ(formatRateKBs(1234567.0).number, u"1,23");
}

TEST(FormatInOutRates, JoinsBothRatesOrReportsIdleAndMissing)
{
    testsupport::ScopedLocale locale(usLocale());
    struct Case {
        std::optional<double> in;
        std::optional<double> out;
        const char* expected;
    };
    // These rates are in bytes per second, unlike the KB/s of formatRateKBs: 1500 becomes 1.5 KB/s
    // and shows as 2. "None" needs both sides below 1000, as with 500 and 999. A missing side
    // turns the whole text into a dash, whereas NaN or a negative rate counts as 0.
    const Case cases[] = {
        {1500.0, 0.0, "in 2 KB/s · out 0 KB/s"},
        {0.0, 2500000.0, "in 0 KB/s · out 2.5 MB/s"},
        {1000.0, 999.0, "in 1 KB/s · out 0 KB/s"}, // below 1000 B/s counts as 0
        {500.0, 999.0, "None"},
        {0.0, 0.0, "None"},
        {-5000.0, notANumber, "None"},
        {std::nullopt, 5000.0, "—"},
        {5000.0, std::nullopt, "—"},
        {std::nullopt, std::nullopt, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatInOutRates(c.in, c.out), q(c.expected));
    }

    testsupport::ScopedLocale german(germanLocale());
    EXPECT_EQ(formatInOutRates(0.0, 2500000.0), q("in 0 KB/s · out 2,5 MB/s"));
}

TEST(FormatMinutes, MinutesHoursAndMissing)
{
    struct Case {
        qint64 minutes;
        const char* expected;
    };
    // Zero minutes are left out after whole hours, so 60 gives "1h", and hours never turn into
    // days: 1440 stays "24h". The smallest qint64 has no positive counterpart, so this row also
    // guards against negating the input before the sign is checked.
    const Case cases[] = {
        {0, "0m"}, {59, "59m"}, {60, "1h"}, {61, "1h 1m"}, {125, "2h 5m"}, {1440, "24h"},
        {-1, "—"}, {std::numeric_limits<qint64>::min(), "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(formatMinutes(c.minutes), q(c.expected));
    }
}

TEST(FormatDuration, ShortAndLongForms)
{
    struct Case {
        double seconds;
        const char* shortForm;
        const char* longForm;
    };
    // Seconds are cut off, not rounded: 3599.9 is still 59 minutes. From one day on the short form
    // drops the minutes and the long form keeps them, so 90061 s (86400 + 3600 + 60 + 1) gives "1d
    // 1h" and "1d 1h 1m". The last row is the largest signed 64-bit count of seconds,
    // 9223372036854775807, split into days, hours and minutes.
    const Case cases[] = {
        {59, "0m", "0m"},
        {60, "1m", "1m"},
        {3599.9, "59m", "59m"},
        {3600, "1h 0m", "1h 0m"},
        {3661, "1h 1m", "1h 1m"},
        {86399, "23h 59m", "23h 59m"},
        {86400, "1d 0h", "1d 0h 0m"},
        {90061, "1d 1h", "1d 1h 1m"},
        {-100, "0m", "0m"},
        {notANumber, "0m", "0m"},
        {infinity, "0m", "0m"},
        {-infinity, "0m", "0m"},
        // Beyond the whole-second range the duration saturates instead of overflowing.
        {1e300, "106751991167300d 15h", "106751991167300d 15h 30m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatDurationShort(c.seconds), q(c.shortForm));
        EXPECT_EQ(formatDurationLong(c.seconds), q(c.longForm));
    }
}

TEST(TemperatureUnitFormat, ConvertsRoundsHalfAwayAndAppendsTheSymbol)
{
    struct Case {
        bool longForm;
        TemperatureUnit unit;
        double celsius;
        const char* expected;
    };
    const auto C = TemperatureUnit::celsius;
    const auto F = TemperatureUnit::fahrenheit;
    // Rounding comes after conversion: 37 °C becomes 98.6 and then 99. 22.5 rounds to 23, where
    // half to even would give 22. The finite 1e308 becomes infinite when multiplied for
    // Fahrenheit, so the check for a finite value has to cover the converted result too. The short
    // form leaves out the unit letter.
    const Case cases[] = {
        {true, F, 100, "212°F"},
        {true, F, 37, "99°F"}, // 98.6
        {false, F, 0, "32°"},
        {true, F, -40, "-40°F"},
        {false, C, 21.5, "22°"},
        {true, C, 22.5, "23°C"},
        {false, C, -0.5, "-1°"},
        {true, C, -0.4, "0°C"}, // no negative zero
        {true, C, 54.4, "54°C"},
        {true, C, notANumber, "—"},
        {false, F, infinity, "—"},
        {true, F, 1e308, "—"}, // overflows on conversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatTemperature(c.longForm, c.unit, c.celsius), q(c.expected));
    }
    EXPECT_DOUBLE_EQ(convert(F, 100), 212);
    EXPECT_DOUBLE_EQ(convert(F, -40), -40);
    EXPECT_DOUBLE_EQ(convert(C, 21.5), 21.5);
    EXPECT_EQ(accessibilityName(C), u"degrees Celsius");
    EXPECT_EQ(accessibilityName(F), u"degrees Fahrenheit");
}

TEST(TemperatureUnitValue, RawValuesJsonAndLocaleDefault)
{
    EXPECT_EQ(rawValue(TemperatureUnit::celsius), u"celsius");
    EXPECT_EQ(rawValue(TemperatureUnit::fahrenheit), u"fahrenheit");
    // The order of the list is part of what is checked, so adding or moving a unit has to keep
    // these positions.
    EXPECT_EQ(allTemperatureUnits()[0], TemperatureUnit::celsius);
    EXPECT_EQ(allTemperatureUnits()[1], TemperatureUnit::fahrenheit);
    EXPECT_EQ(temperatureUnitFromRawValue(u"fahrenheit"), TemperatureUnit::fahrenheit);
    EXPECT_FALSE(temperatureUnitFromRawValue(u"Celsius").has_value());
    EXPECT_FALSE(temperatureUnitFromRawValue(u"kelvin").has_value());

    EXPECT_EQ(nlohmann::json(TemperatureUnit::fahrenheit).dump(), R"("fahrenheit")");
    EXPECT_EQ(nlohmann::json("celsius").get<TemperatureUnit>(), TemperatureUnit::celsius);
    // Both an unknown word and a value of the wrong type throw when read through get, while
    // temperatureUnitFromJson reports a JSON null as an empty optional without throwing.
    EXPECT_THROW(nlohmann::json("kelvin").get<TemperatureUnit>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(1).get<TemperatureUnit>(), nlohmann::json::exception);
    EXPECT_FALSE(temperatureUnitFromJson(nlohmann::json(nullptr)).has_value());

    EXPECT_EQ(temperatureUnitForLocale(usLocale()), TemperatureUnit::fahrenheit);
    EXPECT_EQ(temperatureUnitForLocale(germanLocale()), TemperatureUnit::celsius);
    EXPECT_EQ(temperatureUnitForLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)), TemperatureUnit::celsius);
    {
        testsupport::ScopedLocale german(germanLocale());
        EXPECT_EQ(temperatureUnitForLocale(), TemperatureUnit::celsius);
    }
    testsupport::ScopedLocale us(usLocale());
    EXPECT_EQ(temperatureUnitForLocale(), TemperatureUnit::fahrenheit);
}

TEST(FormatHistoryValue, EachMetricInItsUnit)
{
    testsupport::ScopedLocale locale(usLocale());
    const auto C = TemperatureUnit::celsius;
    const auto F = TemperatureUnit::fahrenheit;
    struct Case {
        TemperatureUnit unit;
        HistoryMetric metric;
        double value;
        const char* expected;
    };
    // The input unit depends on the metric: download and upload arrive in KB/s, diskRead in MB/s.
    // So 999.6 is "1.0 MB/s" as a download, while 999.5 is "1.00 GB/s" as a disk rate. A NaN disk
    // rate gives a dash, although a negative one gives 0. Percentages round half away from zero,
    // so 12.5 becomes 13%.
    const Case cases[] = {
        {C, HistoryMetric::cpu, 12.5, "13%"},
        {C, HistoryMetric::gpu, 99.4, "99%"},
        {C, HistoryMetric::memPressure, -0.4, "0%"},
        {C, HistoryMetric::battery, 100, "100%"},
        {C, HistoryMetric::codexWeekly, 0.5, "1%"},
        {C, HistoryMetric::cpu, notANumber, "—"},
        {C, HistoryMetric::codexWeekly, infinity, "—"},
        {C, HistoryMetric::cpuTemp, 54.4, "54°C"},
        {F, HistoryMetric::cpuTemp, 100, "212°F"},
        {F, HistoryMetric::cpuTemp, -infinity, "—"},
        {C, HistoryMetric::download, 999.6, "1.0 MB/s"},
        {C, HistoryMetric::download, 320, "320 KB/s"},
        {C, HistoryMetric::upload, -3, "0 KB/s"},
        {C, HistoryMetric::upload, 2500000, "2.50 GB/s"},
        {C, HistoryMetric::diskRead, 999.4, "999 MB/s"},
        {C, HistoryMetric::diskRead, 999.5, "1.00 GB/s"},
        {C, HistoryMetric::diskRead, 1234.5, "1.23 GB/s"},
        {C, HistoryMetric::diskRead, 12.6, "13 MB/s"},
        {C, HistoryMetric::diskRead, -5, "0 MB/s"},
        {C, HistoryMetric::diskRead, notANumber, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.metric).toStdString() << " " << c.value);
        EXPECT_EQ(formatHistoryValue(c.unit, c.metric, c.value), q(c.expected));
    }

    testsupport::ScopedLocale german(germanLocale());
    EXPECT_EQ(formatHistoryValue(C, HistoryMetric::diskRead, 1500), u"1,50 GB/s");
    EXPECT_EQ(formatHistoryValue(C, HistoryMetric::download, 1500), u"1,5 MB/s");
    EXPECT_EQ(formatHistoryValue(C, HistoryMetric::cpu, 12.5), u"13%");
}

TEST(ThermalSeverity, PressureWordFirstThenTemperature)
{
    struct Case {
        const char* pressure;
        double celsius;
        StripSeverity expected;
    };
    // A known word decides alone, even when it yields the milder result: "fair" at 120 stays a
    // warning. Any other word, the empty one included, leaves the decision to the temperature,
    // which is critical from exactly 100 upwards. A non-finite temperature counts as normal, so
    // infinity does not pass as hot.
    const Case cases[] = {
        {"serious", 20, StripSeverity::critical},
        {"critical", notANumber, StripSeverity::critical},
        {"fair", 120, StripSeverity::warning}, // the word wins over the temperature
        {"fair", 20, StripSeverity::warning},
        {"nominal", 100, StripSeverity::critical},
        {"nominal", 99.9, StripSeverity::normal},
        {"", 150, StripSeverity::critical},
        {"Fair", 50, StripSeverity::normal}, // exact, lower case only
        {"SERIOUS", 50, StripSeverity::normal},
        {"nominal", infinity, StripSeverity::normal},
        {"nominal", notANumber, StripSeverity::normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressure << " " << c.celsius);
        EXPECT_EQ(thermalSeverity(QString::fromUtf8(c.pressure), c.celsius), c.expected);
    }
}
