// The window's rules: focus requests, range and metric changes, hover order, drags, the
// investigation's metrics, the summary figures and the readout's age.
#include "HistoryTestSupport.h"
#include "history/HistoryChartGeometry.h"
#include "history/HistoryViewState.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace historytest;

namespace {

// The age counts seconds back from t0, so a negative one gives a moment still to come. Without a
// metric, applyFocus has to choose one from the module.
HistoryFocus focusAt(double age, std::optional<HistoryMetric> metric, ModuleID module = ModuleID::cpu) {
    return HistoryFocus{QUuid::createUuid(), module, Date{t0 - age}, metric};
}

// Offsets are seconds from t0. Equal start and end make a single sample with no width; anything
// else is a bucket of ten samples dated at its middle, which lets one list exercise both kinds.
HistoryChartModel::Point point(double start, double end) {
    HistoryChartModel::Point p;
    p.start = Date{t0 + start};
    p.end = Date{t0 + end};
    p.date = Date{t0 + (start + end) / 2};
    p.samples = start == end ? 1 : 10;
    return p;
}

} // namespace

TEST(HistoryViewStateTest, FocusPicksTheRangeByAgeAndCentresTheInterval) {
    struct Case {
        double age;
        HistoryRange range;
        double half;
    };
    // The half width grows with the range: three hours back opens the day range with an hour on
    // either side, from t0 - 14400 to t0 - 7200. A focus ten minutes ahead of now is treated like
    // a recent one.
    for (const Case& c : {Case{50 * 60, HistoryRange::h1, 300}, Case{3 * 3600, HistoryRange::h24, 3600},
                          Case{3 * 86400, HistoryRange::d7, 14400}, Case{-600, HistoryRange::h1, 300}}) {
        HistoryViewState state;
        state.range = HistoryRange::h24;
        // Set beforehand so that the check below shows the focus clearing it; a scrub is an index
        // into the points of the chart shown before.
        state.scrub = 3;
        state.applyFocus(focusAt(c.age, HistoryMetric::gpu), Date{t0});
        EXPECT_EQ(state.metric, HistoryMetric::gpu);
        EXPECT_EQ(state.range, c.range) << c.age;
        ASSERT_TRUE(state.selectedInterval) << "the selection survives the range switch";
        EXPECT_EQ(state.selectedInterval->start, Date{t0 - c.age - c.half});
        EXPECT_EQ(state.selectedInterval->end, Date{t0 - c.age + c.half});
        EXPECT_FALSE(state.scrub);
        // The flag has to be down again once the focus is applied, so that the next range change
        // by hand still drops the selection.
        EXPECT_FALSE(state.keepsSelectionAcrossRangeChange);
    }
    HistoryViewState state;
    state.applyFocus(focusAt(60, std::nullopt, ModuleID::net), Date{t0});
    EXPECT_EQ(state.metric, HistoryMetric::download) << "the module's metric";
    HistoryViewState untouched;
    // With no metric in the request and none found for this module, the whole request is ignored:
    // range and selection stay at their defaults too.
    untouched.applyFocus(focusAt(60, std::nullopt, ModuleID::cc), Date{t0});
    EXPECT_EQ(untouched, HistoryViewState{});
}

TEST(HistoryViewStateTest, ARangeChangeByHandDropsTheSelectionAMetricChangeKeepsIt) {
    HistoryViewState state;
    state.selectedInterval = DateInterval{Date{t0}, Date{t0 + 60}};
    state.scrub = 2;
    state.showingExport = true;
    // A metric change drops the scrub, an index into the old metric's points, but keeps the
    // interval, which is a span of time and fits any metric.
    state.selectMetric(HistoryMetric::memPressure);
    EXPECT_TRUE(state.selectedInterval);
    EXPECT_FALSE(state.scrub);
    state.selectRange(HistoryRange::d7);
    EXPECT_FALSE(state.selectedInterval);
    EXPECT_FALSE(state.showingExport);
}

TEST(HistoryViewStateTest, HoverNeverLeavesTheNewRowUnlit) {
    HistoryViewState state;
    state.hoverEntered(HistoryMetric::cpu);
    state.hoverEntered(HistoryMetric::gpu); // entered before the old row left
    // A row's leave may clear the highlight only while that row still holds it. Cleared
    // regardless, this late leave would put out the GPU row the pointer is already on.
    state.hoverLeft(HistoryMetric::cpu);
    EXPECT_EQ(state.hovered, HistoryMetric::gpu);
    state.hoverLeft(HistoryMetric::gpu);
    EXPECT_FALSE(state.hovered);
}

TEST(HistoryViewStateTest, DragsSelectBucketsInEitherDirectionAndSamplesTheirDefault) {
    // Two buckets with a gap between them, then one sample without width.
    const std::vector<HistoryChartModel::Point> points{point(0, 500), point(600, 1100), point(1200, 1200)};
    for (auto [a, b] : {std::pair{0LL, 1LL}, std::pair{1LL, 0LL}}) {
        HistoryViewState state;
        // The drag runs from dragStartIndex to scrub, the point now under the pointer. Either
        // order must give the start of the earlier bucket and the end of the later one, here 0 to
        // 1100 with the gap included.
        state.dragStartIndex = a;
        state.scrub = b;
        // The band drawn during the drag has to equal the interval that endDrag then selects.
        EXPECT_EQ(state.band(points), (DateInterval{Date{t0}, Date{t0 + 1100}}));
        state.endDrag(points);
        EXPECT_EQ(state.selectedInterval, (DateInterval{Date{t0}, Date{t0 + 1100}}));
        EXPECT_FALSE(state.dragStartIndex);
    }
    HistoryViewState click;
    click.dragStartIndex = 0;
    click.scrub = 0;
    click.endDrag(points);
    EXPECT_EQ(click.selectedInterval, (DateInterval{Date{t0}, Date{t0 + 500}})) << "a click selects its bucket";
    HistoryViewState sample;
    sample.range = HistoryRange::h24;
    sample.dragStartIndex = 2;
    sample.scrub = 2;
    sample.endDrag(points);
    // A lone sample has no width to select, so the interval is widened by the day range's hour on
    // each side, the same half width a focus request gets there.
    EXPECT_EQ(sample.selectedInterval, (DateInterval{Date{t0 + 1200 - 3600}, Date{t0 + 1200 + 3600}}));
    HistoryViewState stale;
    // Index 7 lies beyond the three points, as when the list shrinks during a drag; endDrag must
    // check it before using it as an index.
    stale.dragStartIndex = 7;
    stale.scrub = 0;
    stale.endDrag(points);
    EXPECT_FALSE(stale.selectedInterval) << "points changed under the pointer";
}

TEST(HistoryViewStateTest, TheInvestigationPutsTheChartsMetricFirst) {
    Folder folder;
    auto history = folder.make();
    HistoryViewState state;
    // Without a selected interval there is nothing to investigate, so the result is empty.
    EXPECT_FALSE(state.makeInvestigation(*history));
    state.selectedInterval = DateInterval{Date{t0}, Date{t0 + 10}};
    state.metric = HistoryMetric::memPressure;
    std::vector<HistoryMetric> order;
    // Kept in a variable because a range-for over a member of the temporary result would read it
    // after it was destroyed in C++ before C++23.
    const std::optional<HistoryInvestigation> first = state.makeInvestigation(*history);
    for (const auto& series : first->series) {
        order.push_back(series.metric);
    }
    // Memory pressure moves to the front and is not repeated further down, so there are four
    // series.
    EXPECT_EQ(order, (std::vector<HistoryMetric>{HistoryMetric::memPressure, HistoryMetric::cpu, HistoryMetric::gpu,
                                                 HistoryMetric::cpuTemp}));
    state.metric = HistoryMetric::download;
    state.range = HistoryRange::d7;
    const auto investigation = state.makeInvestigation(*history);
    // Download is not one of those four, so it is added in front of them and makes five. The week
    // range expects one point an hour, hence 3600.
    EXPECT_EQ(investigation->series.size(), 5u);
    EXPECT_EQ(investigation->expectedCadence, 3600);
}

TEST(HistoryGeometry, AgesStatsAndPositions) {
    struct Age {
        double seconds;
        const char* text;
    };
    // Ages round to the nearest unit before the unit is chosen: 90 s is 1.5 minutes and reads 2m,
    // and 3570 s is 59.5 minutes, which rounds to 60 and reads 1h. Whole days omit the hours, and
    // a date in the future reads as now.
    for (const Age& a : {Age{1, "now"}, Age{59, "\u221259s"}, Age{90, "\u22122m"}, Age{3570, "\u22121h"},
                         Age{25 * 3600, "\u22121d 1h"}, Age{48 * 3600, "\u22122d"}, Age{-5, "now"}}) {
        EXPECT_EQ(historyAgeText(Date{t0 + a.seconds}, Date{t0}), QString::fromUtf8(a.text)) << a.seconds;
    }
    EXPECT_EQ(historyReadoutX(10), 80);
    EXPECT_EQ(historyReadoutX(495), 422);
    // Y grows downwards, so 170 is the bottom of the plot and 12 the top. Values outside the scale
    // are held at those edges, and a NaN is drawn at the bottom instead of reaching the painter.
    EXPECT_EQ(historyYPosition(-5, 0, 100), 170);
    EXPECT_EQ(historyYPosition(150, 0, 100), 12);
    EXPECT_EQ(historyYPosition(std::nan(""), 0, 100), 170);

    const auto fresh = historyStats({}, {}, TemperatureUnit::celsius, HistoryMetric::cpu);
    EXPECT_EQ(fresh[2].label, QStringLiteral("Max"));
    for (const HistoryStat& stat : fresh) {
        EXPECT_EQ(stat.value, QStringLiteral("—"));
    }
    const std::vector<double> values{10, 30};
    std::vector<HistoryReading> readings{{Date{t0}, 10, 55, false}, {Date{t0 + 600}, 30, 40, false}};
    // The average comes from the values, (10 + 30) / 2 = 20, but the top figure is the highest
    // peak, 55, which no bucket average shows.
    const auto withPeaks = historyStats(values, readings, TemperatureUnit::celsius, HistoryMetric::cpu);
    EXPECT_EQ(withPeaks[0], (HistoryStat{QStringLiteral("Min"), QStringLiteral("10%")}));
    EXPECT_EQ(withPeaks[1], (HistoryStat{QStringLiteral("Avg"), QStringLiteral("20%")}));
    EXPECT_EQ(withPeaks[2], (HistoryStat{QStringLiteral("Peak"), QStringLiteral("55%")}));
    EXPECT_EQ(withPeaks[3], (HistoryStat{QStringLiteral("Latest"), QStringLiteral("30%")}));
    readings[1].peak.reset();
    // One reading without a peak is enough to fall back to the highest value under the label Max;
    // a peak taken from only some of the readings could miss the true top.
    EXPECT_EQ(historyStats(values, readings, TemperatureUnit::celsius, HistoryMetric::cpu)[2],
              (HistoryStat{QStringLiteral("Max"), QStringLiteral("30%")}));
}
