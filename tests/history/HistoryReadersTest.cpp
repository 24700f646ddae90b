// The readers over a store, and the chart model of their readings with gaps.
#include "HistoryTestSupport.h"
#include "history/HistoryChartModel.h"
#include "history/HistoryMetricChart.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace historytest;

namespace {

// Value and peak both equal the offset, which makes a reading easy to recognise. The range
// argument has no effect on the result.
std::vector<HistoryReading> everySecond(std::initializer_list<double> offsets, HistoryRange) {
    std::vector<HistoryReading> readings;
    for (double offset : offsets) {
        readings.push_back(HistoryReading{Date{t0 + offset}, offset, offset, false});
    }
    return readings;
}

// These readings have no peaks, and the value is the index. With from set to t0 + 72 * 600 a
// second batch follows the first 72 without a hole.
std::vector<HistoryReading> tenMinutes(int count, double from = t0) {
    std::vector<HistoryReading> readings;
    for (int i = 0; i < count; ++i) {
        readings.push_back(HistoryReading{Date{from + 600.0 * i}, double(i), std::nullopt, false});
    }
    return readings;
}

} // namespace

TEST(HistoryReaders, WindowsCountBackFromTheLatestSampleInclusive) {
    Folder folder;
    auto history = folder.make();
    MetricStore store{Date{t0}, nullptr};
    tick(*history, store, t0 - 0.001, 5); // a millisecond too old at the end
    tick(*history, store, t0, 5);         // exactly an hour old at the end
    for (int i = 0; i < 4; ++i) {
        tick(*history, store, t0 + 3597 + i, 7); // a pause first, then live seconds up to t0 + 3600
    }
    // All six samples are still held, but the hour counts back from t0 + 3600 to t0 inclusive, so
    // series() leaves out the one at t0 - 0.001.
    EXPECT_EQ(history->values(cpu, HistoryRange::h1).size(), 6u);
    EXPECT_EQ(history->series(cpu, HistoryRange::h1).size(), 5u);
    EXPECT_EQ(history->seriesDates(cpu, HistoryRange::h1).front(), Date{t0});
    const std::vector<HistoryReading> readings = history->readings(cpu, HistoryRange::h1);
    ASSERT_EQ(readings.size(), 5u);
    EXPECT_EQ(readings[0], (HistoryReading{Date{t0}, 5, 5, false}));
    EXPECT_EQ(readings[1], (HistoryReading{Date{t0 + 3597}, 7, 7, true})) << "its own peak, after the pause";
    // The pause closed a ten-minute bucket with the first two samples.
    const std::vector<HistoryReading> day = history->readings(cpu, HistoryRange::h24);
    // The bucket has the mean of the two samples, 5, and the date t0 of the later one. The four
    // live seconds are in a bucket still open, which readings() does not show for the day.
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0], (HistoryReading{Date{t0}, 5, 5, false}));
    // An interval of zero length still finds the reading on it, since both ends are inclusive.
    const DateInterval exact{Date{t0 + 3600}, Date{t0 + 3600}};
    EXPECT_EQ(history->readingsInInterval(cpu, HistoryRange::h1, exact).size(), 1u);
    EXPECT_TRUE(folder.make()->readings(cpu, HistoryRange::d7).empty()) << "no data: no readings";
}

TEST(HistoryReaders, AfterALaunchTheHourIsEmptyWhileBucketsLoad) {
    Folder folder;
    // The file has no breaks and one peak for two averages. It loads all the same: the peak goes
    // to the newer reading and the breaks count as false.
    folder.write(folder.file(), R"({"buf24h":{"cpu":[10,20]},"buf7d":{},"times24h":{"cpu":[795168000,795168600]},
                                   "peaks24h":{"cpu":[12]}})");
    auto history = folder.make(t0 + 600);
    // Both buckets lie within the last hour, yet the hour is fed by live samples alone and there
    // are none so far.
    EXPECT_TRUE(history->readings(cpu, HistoryRange::h1).empty());
    const std::vector<HistoryReading> day = history->readings(cpu, HistoryRange::h24);
    ASSERT_EQ(day.size(), 2u);
    EXPECT_FALSE(day[0].peak) << "padded at load";
    EXPECT_EQ(day[1].peak, 12);
    EXPECT_TRUE(day[0].discontinuityBefore == false && day[1].discontinuityBefore == false);
}

TEST(HistoryChartModelTest, SegmentsSplitAtBreaksAndGapsOverTheLimit) {
    // 1 s steps with a gap of 3 s (joins) and one of 3.5 s (splits).
    std::vector<HistoryReading> readings = everySecond({0, 1, 4, 5, 8.5, 9}, HistoryRange::h1);
    // The steps are 1, 3, 1, 3.5 and 0.5 seconds, so the only cut is before 8.5: four readings,
    // then two.
    HistoryChartModel model(readings, HistoryRange::h1, 100);
    ASSERT_EQ(model.segments.size(), 2u);
    EXPECT_EQ(model.segments[0].size(), 4u);
    // A flagged reading opens a segment even one second on.
    readings[1].discontinuityBefore = true;
    // The flag adds a cut before the reading at 1, which gives {0}, {1, 4, 5} and {8.5, 9}.
    EXPECT_EQ(HistoryChartModel(readings, HistoryRange::h1, 100).segments.size(), 3u);
}

TEST(HistoryChartModelTest, SegmentsShareThePointsByTheTimeTheyCover) {
    // 144 readings are merged down to the 100 points allowed. With 200 allowed they stay 144, as
    // no points are made up in between.
    EXPECT_EQ(HistoryChartModel(tenMinutes(144), HistoryRange::h24, 100).points().size(), 100u);
    EXPECT_EQ(HistoryChartModel(tenMinutes(144), HistoryRange::h24, 200).points().size(), 144u);
    std::vector<HistoryReading> two = tenMinutes(72);
    std::vector<HistoryReading> second = tenMinutes(72, t0 + 72 * 600);
    second[0].discontinuityBefore = true;
    two.insert(two.end(), second.begin(), second.end());
    // The two halves join without a hole in time, so only the flag separates them. Each covers the
    // same span and gets half of the 100 points.
    const HistoryChartModel model(two, HistoryRange::h24, 100);
    ASSERT_EQ(model.segments.size(), 2u);
    EXPECT_EQ(model.segments[0].size(), 50u);
    EXPECT_EQ(model.segments[1].size(), 50u);
}

TEST(HistoryChartModelTest, PointsCarryMeanLowAndHighOfPeaks) {
    const std::vector<HistoryReading> one{HistoryReading{Date{t0}, 20, 80, false}};
    const HistoryChartModel single(one, HistoryRange::h24, 10);
    const auto point = single.points().at(0);
    // The average and the low come from the reading's value, the high from its peak.
    EXPECT_EQ(point.average, 20);
    EXPECT_EQ(point.low, 20);
    EXPECT_EQ(point.high, 80);
    EXPECT_EQ(point.samples, 1);
    EXPECT_EQ(point.date, Date{t0});
    // A single reading spans no time, so there is nothing to divide by and every date falls in the
    // middle.
    EXPECT_EQ(single.fraction(Date{t0 + 99}), 0.5);

    // A NaN value is left out, which leaves no segment, no nearest point and the same middle
    // position for dates.
    std::vector<HistoryReading> nan{HistoryReading{Date{t0}, std::nan(""), std::nullopt, false}};
    const HistoryChartModel empty(nan, HistoryRange::h1, 10);
    EXPECT_TRUE(empty.segments.empty());
    EXPECT_FALSE(empty.nearestIndex(0.3));
    EXPECT_EQ(empty.fraction(Date{t0}), 0.5);
}

TEST(HistoryChartModelTest, NearestIndexKeepsTheEarlierPointOnATie) {
    // The points stand at 0, 0.5 and 1, so 0.25 is exactly halfway between the first two and 0.26
    // is nearer the second.
    const HistoryChartModel model(everySecond({0, 1, 2}, HistoryRange::h1), HistoryRange::h1, 100);
    EXPECT_EQ(model.nearestIndex(0.25), 0);
    EXPECT_EQ(model.nearestIndex(0.26), 1);
    EXPECT_EQ(model.nearestIndex(1.0), 2);
}

TEST(HistoryChartRange, PercentagesAreFixedOthersRoundUpAndLowerInStepsOfFive) {
    struct Case {
        HistoryMetric metric;
        std::vector<double> values;
        std::pair<double, double> range;
    };
    // Temperature starts from 30 to 100 and only widens: 96 lifts the top to 120, while lows of 24
    // and 27.3 bring the bottom to 15 and 20. For download, 12000 gives 15000, and an empty or
    // infinite input leaves 0 to 8000. A battery value of 300 cannot stretch its fixed range.
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{HistoryMetric::cpuTemp, {45, 62}, {30, 100}}, Case{HistoryMetric::cpuTemp, {24, 96}, {15, 120}},
                          Case{HistoryMetric::cpuTemp, {27.3, 50}, {20, 100}}, Case{HistoryMetric::cpuTemp, {31}, {30, 100}},
                          Case{HistoryMetric::download, {}, {0, 8000}}, Case{HistoryMetric::download, {inf}, {0, 8000}},
                          Case{HistoryMetric::download, {12000}, {0, 15000}}, Case{HistoryMetric::battery, {300}, {0, 100}}}) {
        EXPECT_EQ(chartRange(c.metric, c.values), c.range) << rawValue(c.metric).toStdString();
    }
}
