// Runs, gaps, the default interval, the peak and the exact CSV text under two locales and zones.
#include "HistoryTestSupport.h"
#include "support/TestSupport.h"
#include "history/HistoryInvestigation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

using namespace kestrevane;
using namespace historytest;

namespace {

HistoryReading at(double offset, double value, std::optional<double> peak = std::nullopt, bool flagged = false) {
    return HistoryReading{Date{t0 + offset}, value, peak, flagged};
}

} // namespace

TEST(HistoryInvestigationTest, RunsSplitOverTheLargestGapOrAtAFlag) {
    // The steps are 1, 2.5 and 3 seconds. A step equal to the limit still joins and only the 3
    // splits, which gives runs of three readings and one.
    const std::vector<HistoryReading> readings{at(0, 1), at(1, 1), at(3.5, 1), at(6.5, 1)};
    const auto runs = HistoryInvestigation::runs(readings, 2.5);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 3u);
    // One second is well under the limit, so the flag alone makes the second run.
    const std::vector<HistoryReading> flagged{at(0, 1), at(1, 1, std::nullopt, true)};
    EXPECT_EQ(HistoryInvestigation::runs(flagged, 2.5).size(), 2u);
    EXPECT_TRUE(HistoryInvestigation::runs({}, 2.5).empty());

    // The limit is 2.5 times the expected cadence: 600 gives 1500, and a step of exactly 1500 is
    // no gap yet.
    HistoryInvestigation investigation{{}, {{HistoryMetric::cpu, {at(0, 1), at(1500, 1)}}}, 600};
    EXPECT_EQ(investigation.maxGap(), 1500);
    EXPECT_FALSE(investigation.hasGaps());
    // One series with a gap is enough; the first one still has none.
    investigation.series.push_back({HistoryMetric::gpu, {at(0, 1), at(1501, 1)}});
    EXPECT_TRUE(investigation.hasGaps());
    // 2.5 times 0.5 would be 1.25, yet the limit does not go below 2.5, the value for a cadence of
    // one second.
    investigation.expectedCadence = 0.5;
    EXPECT_EQ(investigation.maxGap(), 2.5);
}

TEST(HistoryInvestigationTest, DefaultIntervalPeakAndModules) {
    // The moment asked about sits in the middle, with four hours on either side.
    const DateInterval week = HistoryInvestigation::defaultInterval(Date{t0 + 4 * 3600}, HistoryRange::d7);
    EXPECT_EQ(week.start, Date{t0});
    EXPECT_EQ(week.end, Date{t0 + 8 * 3600});
    EXPECT_EQ(HistoryInvestigation::peak(std::vector<HistoryReading>{at(0, 1, 5), at(1, 1, 9)}), 9);
    // One reading without a peak leaves the whole set without one, even though the other has 5.
    EXPECT_FALSE(HistoryInvestigation::peak(std::vector<HistoryReading>{at(0, 1, 5), at(1, 1)}));
    EXPECT_FALSE(HistoryInvestigation::peak({}));
    EXPECT_FALSE(historyMetricForModule(ModuleID::cc));
    EXPECT_EQ(historyMetricForModule(ModuleID::net), HistoryMetric::download);
}

TEST(HistoryInvestigationTest, CsvTextIsExactUnderTwoLocalesAndTwoZones) {
    // The values try the rounding: 0.5894 s must print as .589 and 1234.5678901 as 1234.567890.
    // The empty GPU series must add no row.
    const HistoryInvestigation investigation{
        DateInterval{Date{t0}, Date{t0 + 1200}},
        {{HistoryMetric::cpu, {at(0.5894, 12.5), at(600, 33.25, 80)}},
         {HistoryMetric::download, {at(600, 1234.5678901, 2000)}},
         {HistoryMetric::gpu, {}}},
        600};
    struct Case {
        const char* locale;
        const char* zone;
        const char* first;
        const char* second;
    };
    // Berlin is still on winter time in mid-March, so 08:00 UTC prints as 09:00 with +01:00, while
    // UTC itself prints as Z.
    for (const Case& c : {Case{"en_US.UTF-8", "UTC", "2026-03-14T08:00:00.589Z", "2026-03-14T08:10:00.000Z"},
                          Case{"de_DE.UTF-8", "Europe/Berlin", "2026-03-14T09:00:00.589+01:00",
                               "2026-03-14T09:10:00.000+01:00"}}) {
        testsupport::ScopedTimeZone zone(c.zone);
        testsupport::ScopedLocale locale{QLocale(QString::fromLatin1(c.locale).left(5))};
        // Both Qt's locale and the C library's are switched, because German writes a decimal
        // comma, and a comma inside a number would split the CSV column.
        std::setlocale(LC_ALL, c.locale);
        const QString expected = QStringLiteral("timestamp,metric,average,peak,unit,bucket_seconds\n") +
                                 QLatin1String(c.first) + QStringLiteral(",CPU,12.500000,,%,600\n") +
                                 QLatin1String(c.second) + QStringLiteral(",CPU,33.250000,80.000000,%,600\n") +
                                 QLatin1String(c.second) +
                                 QStringLiteral(",Download,1234.567890,2000.000000,KB/s,600\n");
        EXPECT_EQ(investigation.csvText(std::nullopt), expected) << c.locale;
        // The C locale belongs to the whole process, so it is put back before other checks run.
        std::setlocale(LC_ALL, "C");
    }
    testsupport::ScopedTimeZone zone("UTC");
    EXPECT_EQ(investigation.rowCount(), 3);
    EXPECT_EQ(investigation.csvText(2).count(QLatin1Char('\n')), 3) << "header and two rows";
    EXPECT_EQ(investigation.csvText(0), QStringLiteral("timestamp,metric,average,peak,unit,bucket_seconds\n"));
    EXPECT_EQ(HistoryInvestigation{}.csvText(std::nullopt),
              QStringLiteral("timestamp,metric,average,peak,unit,bucket_seconds\n"));
}

TEST(HistoryInvestigationTest, TheLimitStopsInsideTheSecondSeries) {
    std::vector<HistoryReading> forty;
    std::vector<HistoryReading> twenty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back(at(i, i));
    }
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(at(i, i));
    }
    const HistoryInvestigation investigation{{}, {{HistoryMetric::cpu, forty}, {HistoryMetric::gpu, twenty}}, 1};
    // The limit counts rows over all series together: 40 from the first leave 10 of the second's
    // 20.
    const QString text = investigation.csvText(50);
    EXPECT_EQ(text.count(QStringLiteral(",CPU,")), 40);
    EXPECT_EQ(text.count(QStringLiteral(",GPU,")), 10);
}

TEST(HistoryInvestigationTest, CsvTimesBeyondTheClockAreLeftEmpty) {
    testsupport::ScopedTimeZone zone("UTC");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 9.3e15 seconds are 9.3e18 milliseconds, just past the 9.22e18 that a signed 64-bit count can
    // hold. The row is still written, with an empty first column.
    for (const double seconds : {1e300, -1e300, 9.3e15, nan}) {
        const HistoryInvestigation investigation{{}, {{HistoryMetric::cpu, {HistoryReading{Date{seconds}, 5, {}, false}}}}, 600};
        EXPECT_EQ(investigation.csvText(std::nullopt).section(QLatin1Char('\n'), 1, 1),
                  QStringLiteral(",CPU,5.000000,,%,600"))
            << seconds;
    }
}
