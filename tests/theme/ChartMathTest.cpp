/*
 * Checks the arithmetic behind the charts without painting a widget: grouping samples into
 * buckets, drawing smooth lines, areas and bands through points, and placing sparkline samples,
 * grid lines and the end dot. Most expectations are worked out by hand from small inputs. The
 * overshoot test instead samples the finished curves of random series, and the largest bucket test
 * checks rules that must hold for all its buckets. Heights grow downwards, so a larger value has a
 * smaller y.
 */
#include "theme/ChartBucket.h"
#include "support/NonFinite.h"
#include "theme/ChartPaths.h"
#include "theme/SparklineGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace kestrevane;

namespace {

// Evaluates every segment of a path (lines and cubics) at many parameters; calls `check` with the
// segment's end points and each evaluated point.
template <typename F>
void forEachSegmentSample(const QPainterPath& path, F check) {
    // The end of the previous segment, which is where the next one starts; a path element stores
    // only its own point.
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            current = e;
        } else if (e.type == QPainterPath::LineToElement) {
            check(current, QPointF(e), QPointF(e));
            current = e;
        } else if (e.type == QPainterPath::CurveToElement) {
            // A cubic takes three elements: the first control point, the second control point and
            // the end. That is why i skips two more below; without the skip the data elements
            // would be visited as elements of their own.
            const QPointF c1 = e;
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            // Steps 0 to 50 include both ends of the curve, so t runs from 0 to 1 in steps of
            // 0.02.
            for (int s = 0; s <= 50; ++s) {
                const double t = s / 50.0;
                const double u = 1 - t;
                const QPointF p = u * u * u * current + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
                check(current, end, p);
            }
            current = end;
            i += 2;
        }
    }
}

} // namespace

TEST(ChartBucket, Downsampling) {
    const std::vector<double> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto four = ChartBucket::downsample(ten, 4);
    ASSERT_EQ(four.size(), 4u);
    // Bucket i starts at i * 10 / 4 rounded down, giving starts 0, 2, 5 and 7; each bucket ends
    // just before the next start, and the last ends at 9.
    const std::pair<long long, long long> ranges[] = {{0, 1}, {2, 4}, {5, 6}, {7, 9}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i].first, ranges[i].first);
        EXPECT_EQ(four[i].last, ranges[i].second);
    }
    // Samples 2 to 4 hold 3, 4 and 5: average 4, low 3, high 5, then the first and last index.
    EXPECT_EQ(four[1], (ChartBucket{4, 3, 5, 2, 4}));

    const std::vector<double> three{5, -1, 7};
    // With fewer samples than buckets asked for, each sample gets a bucket of its own and no empty
    // ones are added.
    EXPECT_EQ(ChartBucket::downsample(three, 5),
              (std::vector<ChartBucket>{{5, 5, 5, 0, 0}, {-1, -1, -1, 1, 1}, {7, 7, 7, 2, 2}}));
    EXPECT_TRUE(ChartBucket::downsample({}, 4).empty());
    EXPECT_TRUE(ChartBucket::downsample(ten, 0).empty());
    EXPECT_TRUE(ChartBucket::downsample(ten, -3).empty());

    // Every value lands in exactly one bucket, in order.
    std::vector<double> many(1003);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i] = std::sin(static_cast<double>(i));
    }
    // 1003 does not divide by 97, so bucket sizes must differ; the checks below catch a sample
    // skipped or counted twice at a boundary.
    const auto buckets = ChartBucket::downsample(many, 97);
    ASSERT_EQ(buckets.size(), 97u);
    EXPECT_EQ(buckets.front().first, 0);
    EXPECT_EQ(buckets.back().last, 1002);
    for (std::size_t i = 1; i < buckets.size(); ++i) {
        EXPECT_EQ(buckets[i].first, buckets[i - 1].last + 1);
        EXPECT_LE(buckets[i].low, buckets[i].average);
        EXPECT_GE(buckets[i].high, buckets[i].average);
    }
}

TEST(ChartPaths, TangentsAreZeroAtPeaksAndFlatRuns) {
    const std::vector<QPointF> pts{{0, 10}, {1, 0}, {2, 10}, {3, 10}, {4, 5}};
    // The slopes between neighbours are -10, 10, 0 and -5. An inner point gets 0 where the slopes
    // on its two sides differ in sign or one of them is 0; the first point takes the slope of its
    // only segment, -10.
    const auto m = monotoneTangents(pts);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[1], 0); // trough
    EXPECT_EQ(m[2], 0); // start of a flat run
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[0], -10);
    EXPECT_EQ(monotoneTangents(std::vector<QPointF>{}).size(), 0u);
    EXPECT_EQ(monotoneTangents(std::vector<QPointF>{{3, 4}}), std::vector<double>{0});
    // Same x: the secant is 0.
    EXPECT_EQ(monotoneTangents(std::vector<QPointF>{{1, 0}, {1, 5}}), (std::vector<double>{0, 0}));
}

TEST(ChartPaths, SmoothLineNeverOvershootsItsPoints) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(0, 100);
    for (int round = 0; round < 50; ++round) {
        std::vector<QPointF> pts;
        double x = 0;
        for (int i = 0; i < 12; ++i) {
            // x grows by at least 1 a step, so no two points share an x and every segment may be
            // smoothed.
            x += 1 + value(rng) / 10;
            // Spikes, plateaus and ordinary noise.
            const double y = (i % 5 == 0) ? 100 : (i % 7 == 0 ? pts.empty() ? 0 : pts.back().y() : value(rng));
            pts.emplace_back(x, y);
        }
        QPainterPath path(pts.front());
        addChartLine(pts, path, true);
        // Each sampled point must stay between the heights of its own segment's ends, which is
        // stricter than staying within the range of the whole series. The 1e-9 allows for
        // rounding.
        forEachSegmentSample(path, [](QPointF a, QPointF b, QPointF p) {
            EXPECT_GE(p.y(), std::min(a.y(), b.y()) - 1e-9);
            EXPECT_LE(p.y(), std::max(a.y(), b.y()) + 1e-9);
        });
    }
}

TEST(ChartPaths, LineShapesAreaAndBand) {
    const std::vector<QPointF> inc{{0, 5}, {1, 2}, {2, 8}, {3, 1}};
    const std::vector<QPointF> dec(inc.rbegin(), inc.rend());
    QPainterPath a(inc.front());
    addChartLine(inc, a, true);
    QPainterPath b(dec.front());
    addChartLine(dec, b, true);
    EXPECT_EQ(a.toReversed().elementCount(), b.elementCount());
    // The reversed series traces the same curve backwards.
    EXPECT_TRUE(a.toReversed() == b) << "decreasing x gets the same curve";

    // Two points, or smoothing off: straight segments only.
    QPainterPath straight(inc.front());
    addChartLine(inc, straight, false);
    EXPECT_EQ(straight.elementCount(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(straight.elementAt(i).type, QPainterPath::LineToElement);
    }
    // Equal x is a straight segment even when smoothing.
    const std::vector<QPointF> vertical{{0, 0}, {1, 1}, {1, 5}, {2, 3}};
    QPainterPath v(vertical.front());
    addChartLine(vertical, v, true);
    // Element 0 is the move and 1 to 3 are the cubic to (1, 1), so element 4 is the step from
    // there to (1, 5).
    EXPECT_EQ(v.elementAt(4).type, QPainterPath::LineToElement);
    QPainterPath one(QPointF(0, 0));
    addChartLine(std::vector<QPointF>{{0, 0}}, one, true);
    EXPECT_EQ(one.elementCount(), 1);

    const QPainterPath area = chartAreaPath(inc, true, 10);
    EXPECT_EQ(area.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(area.elementAt(0)), QPointF(0, 10));
    EXPECT_EQ(QPointF(area.elementAt(1)), QPointF(0, 5));
    // The last element closes the outline back to its start, so the corner on the base line under
    // the final point is the one before it.
    EXPECT_EQ(QPointF(area.elementAt(area.elementCount() - 2)), QPointF(3, 10));
    EXPECT_EQ(area.boundingRect(), QRectF(0, 1, 3, 9));
    EXPECT_TRUE(chartAreaPath(std::vector<QPointF>{{0, 0}}, true, 5).isEmpty());

    const std::vector<QPointF> lower{{0, 9}, {1, 8}, {2, 9}, {3, 7}};
    const QPainterPath band = chartBandPath(inc, lower, true);
    EXPECT_EQ(QPointF(band.elementAt(0)), QPointF(0, 5));
    // At x = 1.5 the upper line runs midway from 2 to 8, at 5, and the lower one midway from 8 to
    // 9, at 8.5. So y = 6 lies within the band and 9.5 below it.
    EXPECT_TRUE(band.contains(QPointF(1.5, 6)));
    EXPECT_FALSE(band.contains(QPointF(1.5, 9.5)));
    const std::vector<QPointF> five{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    // Five points above and four below cannot be paired, so the band is empty.
    EXPECT_TRUE(chartBandPath(five, lower, true).isEmpty());
    EXPECT_TRUE(chartBandPath(std::vector<QPointF>{{0, 1}}, std::vector<QPointF>{{0, 2}}, true).isEmpty());
}

TEST(SparklineGeometry, PlacesSamples) {
    const SparklineScale scale{100, 0, std::nullopt};
    // Spread over the whole width; inset 2 at the top and bottom.
    const std::vector<double> s{0, 50, 100};
    // Height 20 less an inset of 2 at either side leaves 16 for the range 0 to 100, so the value
    // 50 sits at 18 - 8 = 10.
    EXPECT_EQ(sparklinePoints(s, scale, 100, 20), (std::vector<QPointF>{{0, 18}, {50, 10}, {100, 2}}));
    // Values outside the range are clamped; the inset is half the height when that is smaller.
    EXPECT_EQ(sparklinePoints(std::vector<double>{-10, 250}, scale, 10, 2),
              (std::vector<QPointF>{{0, 1}, {10, 1}}));

    // One sample: flat across without slots, a 1-point stub at the right edge with slots.
    EXPECT_EQ(sparklinePoints(std::vector<double>{50}, scale, 40, 20), (std::vector<QPointF>{{0, 10}, {40, 10}}));
    SparklineScale slotted{100, 0, 60};
    EXPECT_EQ(sparklinePoints(std::vector<double>{50}, slotted, 40, 20), (std::vector<QPointF>{{39, 10}, {40, 10}}));

    // Sixty slots and ten samples: the rightmost 9/59 of the width, newest at the edge.
    std::vector<double> ten(10, 30);
    // Sixty slots make 59 steps of 590 / 59 = 10 each, and ten samples span nine of them, so the
    // oldest is 90 left of the edge.
    const auto pts = sparklinePoints(ten, slotted, 590, 20);
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_DOUBLE_EQ(pts.back().x(), 590);
    EXPECT_DOUBLE_EQ(pts.front().x(), 590 - 90);
    const double plot = sparklinePlotWidth(590, true);
    EXPECT_EQ(plot, 587);
    EXPECT_DOUBLE_EQ(sparklinePoints(ten, slotted, plot, 20).back().x(), 587);
    // The end dot takes 3 off the plot width, but the result does not fall below 1.
    EXPECT_EQ(sparklinePlotWidth(2, true), 1);

    // Nothing to plot.
    const SparklineScale flat{5, 5, std::nullopt};
    // A range of zero height would divide by zero, so it gives no points.
    EXPECT_TRUE(sparklinePoints(s, flat, 100, 20).empty());
    // One bad sample empties the whole result; it is not merely left out.
    EXPECT_TRUE((sparklinePoints(std::vector<double>{1, notANumber, 3}, scale, 100, 20).empty()));
    EXPECT_TRUE((sparklinePoints(std::vector<double>{1, INFINITY}, scale, 100, 20).empty()));
    EXPECT_TRUE(sparklinePoints(std::vector<double>{}, scale, 100, 20).empty());
    EXPECT_TRUE(sparklinePoints(s, scale, 0, 20).empty());
    EXPECT_TRUE((sparklinePoints(s, SparklineScale{100, notANumber, std::nullopt}, 100, 20).empty()));
}

TEST(SparklineGeometry, GridAndEndDot) {
    // Three lines cut 16 into four parts at 4, 8 and 12; each is rounded to a whole number and
    // then moved down by 0.25.
    EXPECT_EQ(sparklineGridYs(3, 16), (std::vector<double>{4.25, 8.25, 12.25}));
    EXPECT_EQ(sparklineGridYs(2, 15), (std::vector<double>{5.25, 10.25}));
    EXPECT_EQ(sparklineGridYs(1, 5), (std::vector<double>{3.25})); // 2.5 rounds away from zero
    EXPECT_TRUE(sparklineGridYs(0, 16).empty());
    // A sample at maxV in a 16-high sparkline sits at the inset line y = 2; the dot at 2.4.
    const auto pts = sparklinePoints(std::vector<double>{0, 100}, SparklineScale{}, 50, 16);
    EXPECT_EQ(pts.back().y(), 2);
    EXPECT_EQ(sparklineEndDotCentre(pts.back(), 16), QPointF(50, 2.4));
    // The dot's centre keeps its radius of 2.4 from the bottom too: 16 - 2.4 = 13.6.
    EXPECT_EQ(sparklineEndDotCentre(QPointF(3, 15), 16), QPointF(3, 13.6));
    EXPECT_EQ(sparklineDotRect(QPointF(10, 10)), QRectF(7.6, 7.6, 4.8, 4.8));
    // The halo's radius is 5.04, which is 2.1 times that of the dot.
    EXPECT_EQ(sparklineHaloRect(QPointF(10, 10)), QRectF(4.96, 4.96, 10.08, 10.08));
}
