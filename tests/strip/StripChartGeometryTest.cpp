// The worked numbers of the strip charts: bar layouts, buckets, core clusters, snapping and the
// placement of the line chart's columns.
#include "strip/StripChartGeometry.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {
using K = CPUCoreKind;

std::vector<K> kinds(int performance, int efficiency) {
    std::vector<K> out(static_cast<std::size_t>(performance), K::performance);
    out.insert(out.end(), static_cast<std::size_t>(efficiency), K::efficiency);
    return out;
}
} // namespace

TEST(StripChartGeometry, SnappingRoundsHalvesAwayFromZeroAtTheDisplayScale) {
    EXPECT_EQ(stripSnap(0.176, 2), 0);
    EXPECT_EQ(stripSnap(0.25, 2), 0.5);
    EXPECT_EQ(stripSnap(8.5, 1), 9);
    EXPECT_EQ(stripSnap(8.4, 0.5), 8); // scales below 1 count as 1
}

TEST(StripChartGeometry, BarLayoutsPerChartWidth) {
    struct Case {
        double chart;
        int count;
        double x0;
    };
    for (const Case c : {Case{36, 6, 4}, Case{28, 5, 2}, Case{48, 9, 2}, Case{40, 7, 3}}) {
        const StripBarLayout layout = stripBarLayout(stripPlotRect(c.chart, 18));
        EXPECT_EQ(layout.count, c.count) << c.chart;
        EXPECT_EQ(layout.x0, c.x0) << c.chart;
        EXPECT_EQ(layout.barWidth, 3);
        EXPECT_EQ(layout.gap, 2);
    }
    // The 36 pt chart's six bars take 28 pt starting at x = 4.
    const StripBarLayout layout = stripBarLayout(QRectF(1, 1, 34, 16));
    EXPECT_EQ(3 * layout.count + 2 * (layout.count - 1), 28);
    // Never fewer than three bars.
    EXPECT_EQ(stripBarLayout(QRectF(0, 0, 4, 16)).count, 3);
}

TEST(StripChartGeometry, Normalisation) {
    EXPECT_EQ(normalizeStripSamples(std::vector<double>{notANumber, infinity}, std::nullopt), std::vector<double>{});
    EXPECT_EQ(normalizeStripSamples(std::vector<double>{5, 5}, std::nullopt), (std::vector<double>{0.55, 0.55}));
    EXPECT_EQ(normalizeStripSamples(std::vector<double>{0, 0}, std::nullopt), (std::vector<double>{0, 0}));
    EXPECT_EQ(normalizeStripSamples(std::vector<double>{-50, 50, 150}, StripRange{0, 100}),
              (std::vector<double>{0, 0.5, 1}));
    // Own spread with 15 % margins: 10…20 maps to 8.5…21.5.
    const auto own = normalizeStripSamples(std::vector<double>{10, notANumber, 20}, std::nullopt);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NEAR(own[0], 1.5 / 13, 1e-12);
    EXPECT_NEAR(own[1], 11.5 / 13, 1e-12);
    // An empty range falls back to the spread.
    EXPECT_EQ(normalizeStripSamples(std::vector<double>{7, 7}, StripRange{3, 3}), (std::vector<double>{0.55, 0.55}));
}

TEST(StripChartGeometry, BucketsWalkBackFromTheNewest) {
    const std::vector<double> seven{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(bucketStripSamples(seven, 6, 5), (std::vector<double>{1.5, 5}));
    EXPECT_EQ(bucketStripSamples(seven, 1, 5), (std::vector<double>{5}));
    EXPECT_EQ(bucketStripSamples(std::vector<double>{notANumber, 2, infinity, 4}, 3, 1), (std::vector<double>{2, 4}));
    EXPECT_TRUE(bucketStripSamples(seven, 0, 5).empty());
    EXPECT_TRUE(bucketStripSamples(seven, 3, 0).empty());
    std::vector<double> sixty(60);
    for (int i = 0; i < 60; ++i) {
        sixty[static_cast<std::size_t>(i)] = i;
    }
    // Six bars of five: the last thirty samples.
    EXPECT_EQ(bucketStripSamples(sixty, 6, 5), (std::vector<double>{32, 37, 42, 47, 52, 57}));
}

TEST(StripChartGeometry, BarHistoryFillsTheRightmostSlots) {
    const QRectF plot = stripPlotRect(36, 18);
    const std::vector<double> seven{10, 20, 30, 40, 50, 60, 70};
    const auto bars = stripBarHistoryBars(plot, seven, {}, StripRange{0, 100}, 5, false, false, 2);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].rect.left(), 4 + 5 * 4);
    EXPECT_EQ(bars[1].rect.left(), 4 + 5 * 5);
    EXPECT_EQ(bars[0].opacity, 0.45);
    EXPECT_EQ(bars[1].opacity, 1);
    // B is the plot inset by 1.5: 13 pt high, bottom at 15.5. The newer bar is the mean of 30…70 = 50 %.
    EXPECT_EQ(bars[1].rect.bottom(), 15.5);
    EXPECT_EQ(bars[1].rect.height(), 6.5);
    // A bar of value 0 is still a 3 pt dot; 100 % fills B exactly.
    const auto extremes = stripBarHistoryBars(plot, std::vector<double>{0, 100}, {}, StripRange{0, 100}, 1, false,
                                              false, 2);
    EXPECT_EQ(extremes[0].rect.height(), 3);
    EXPECT_EQ(extremes[1].rect.height(), 13);
    EXPECT_EQ(extremes[1].rect.top(), 2.5);
    // Prebucketed samples are used one per bar, the last n of them.
    const auto drain = stripBarHistoryBars(plot, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}, {}, StripRange{0, 10}, 4,
                                           true, false, 1);
    EXPECT_EQ(drain.size(), 6u);
}

TEST(StripChartGeometry, CoreBucketsNeverMixKinds) {
    const std::vector<double> loads24(24, 50.0);
    // 28 pt chart: F is 23 wide, 22 slots; 24 cores are averaged in pairs.
    const CoreBuckets pairs = bucketCoreLoads(loads24, kinds(8, 16), 23);
    EXPECT_EQ(pairs.values.size(), 12u);
    EXPECT_EQ(pairs.kinds, kinds(4, 8));
    // An odd performance cluster: the bucket ends at the change of kind.
    const std::vector<double> loads25(25, 10.0);
    const CoreBuckets odd = bucketCoreLoads(loads25, kinds(9, 16), 23);
    EXPECT_EQ(odd.kinds, kinds(5, 8));
    // No grouping while the cores fit.
    const std::vector<double> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, notANumber};
    EXPECT_EQ(bucketCoreLoads(ten, kinds(4, 6), 31).values.size(), 10u);
    // A kinds list that is too short leaves later buckets without a kind: no kinds returned.
    const CoreBuckets partial = bucketCoreLoads(loads24, kinds(4, 0), 23);
    EXPECT_TRUE(partial.kinds.empty());
    // Means skip loads that are not finite; none finite gives 0.
    const CoreBuckets nans = bucketCoreLoads(std::vector<double>{notANumber, notANumber, 40, notANumber}, {}, 3);
    EXPECT_EQ(nans.values, (std::vector<double>{0, 40}));
}

TEST(StripChartGeometry, CoreBarLayoutsAndClusters) {
    // 10 cores (4 P, 6 E) in a 36 pt chart: width 2, gap 1, the second cluster from the fifth bar.
    const CoreBarLayout wide = coreBarLayout(kinds(4, 6), 10, 31);
    EXPECT_EQ(wide.barWidth, 2);
    EXPECT_EQ(wide.gap, 1);
    EXPECT_EQ(wide.split, 4);
    EXPECT_FALSE(wide.single);
    const std::vector<double> loads(10, 100.0);
    const auto bars = stripCoreBars(stripPlotRect(36, 18), loads, kinds(4, 6), 2);
    ASSERT_EQ(bars.size(), 10u);
    EXPECT_EQ(bars.front().rect.left(), 3);
    EXPECT_EQ(bars.back().rect.right() - bars.front().rect.left(), 30);
    EXPECT_EQ(bars[4].rect.left() - bars[3].rect.right(), 2); // the gap between clusters
    EXPECT_TRUE(bars[4].efficiency);
    EXPECT_FALSE(bars[3].efficiency);
    // The same cores in a 28 pt chart: width 1, gap 1.
    const CoreBarLayout narrow = coreBarLayout(kinds(4, 6), 10, 23);
    EXPECT_EQ(narrow.barWidth, 1);
    EXPECT_EQ(narrow.gap, 1);
    // Uniform kinds or a wrong-length list give one cluster.
    EXPECT_TRUE(coreBarLayout(kinds(10, 0), 10, 31).single);
    EXPECT_TRUE(coreBarLayout(kinds(2, 2), 10, 31).single);
    // Too many bars for a gap: no gap, at least 1 pt.
    const CoreBarLayout crowded = coreBarLayout({}, 40, 31);
    EXPECT_EQ(crowded.gap, 0);
    EXPECT_EQ(crowded.barWidth, 1);
    // A core at load 0 is still as high as its width.
    const auto idle = stripCoreBars(stripPlotRect(36, 18), std::vector<double>(10, 0.0), kinds(4, 6), 2);
    EXPECT_EQ(idle.front().rect.height(), 2);
}

TEST(StripChartGeometry, LineColumnsEndAtTheRightEdge) {
    const QRectF plot = stripPlotRect(36, 18); // x 1…35, y 1…17
    std::vector<double> samples(60);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<double>(i);
    }
    const auto columns = stripGraphColumns(plot, samples, {}, StripRange{0, 100}, false, 2);
    ASSERT_EQ(columns.size(), 34u); // at most the last 34 samples
    EXPECT_EQ(columns.back().x, 34);
    EXPECT_EQ(columns.front().x, 1);
    // Fewer samples leave the chart empty on the left; non-finite samples close up.
    const auto few = stripGraphColumns(plot, std::vector<double>{0, notANumber, 100}, {}, StripRange{0, 100}, false, 2);
    ASSERT_EQ(few.size(), 2u);
    EXPECT_EQ(few[0].x, 33);
    EXPECT_EQ(few[0].top, 16); // every sample shows at least one point
    EXPECT_EQ(few[1].top, 1);  // 100 % reaches the top of the plot
    // The lower band sits at least one point below the main line.
    const auto banded =
        stripGraphColumns(plot, std::vector<double>{50, 50}, std::vector<double>{50, 10}, StripRange{0, 100}, true, 2);
    ASSERT_TRUE(banded[0].lowerTop.has_value());
    EXPECT_EQ(*banded[0].lowerTop, banded[0].top + 1);
    EXPECT_EQ(*banded[1].lowerTop, 17 - 1.5);
    // Equal samples without a range stand at 55 %; zeros at the one-point minimum.
    EXPECT_EQ(stripGraphColumns(plot, std::vector<double>{7, 7}, {}, std::nullopt, false, 2)[0].top, 8); // 0.55 × 16 = 8.8 snaps to 9
    EXPECT_EQ(stripGraphColumns(plot, std::vector<double>{0, 0}, {}, std::nullopt, false, 2)[0].top, 16);
}

TEST(StripChartGeometry, GridAndScales) {
    const QRectF plot = stripPlotRect(36, 18);
    EXPECT_EQ(stripGridRows(plot, 2), (std::vector<double>{13, 9, 5}));
    const auto xs = stripGridColumns(plot);
    EXPECT_EQ(xs.front(), 2);
    EXPECT_EQ(xs.back(), 32);
    EXPECT_EQ(mirroredScale(std::vector<double>{10, 99}, std::vector<double>{100}), 105);
    EXPECT_EQ(mirroredScale(std::vector<double>{1000}, std::vector<double>{notANumber}), 1050);
    // In the bar variant the 1,000 spike is first averaged with its bucket of five.
    const auto bucketed = bucketStripSamples(std::vector<double>{0, 0, 0, 0, 1000}, 6, 5);
    EXPECT_EQ(mirroredScale(bucketed, {}), 210);
    // A level of 0.004 on a 44 pt track fills nothing at scale 2; NaN counts as 0.
    EXPECT_EQ(stripLevelFillWidth(0.004, 44, 2), 0);
    EXPECT_EQ(stripLevelFillWidth(notANumber, 44, 2), 0);
    EXPECT_EQ(stripLevelFillWidth(1, 44, 2), 44);
}
