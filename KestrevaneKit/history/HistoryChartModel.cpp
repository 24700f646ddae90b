/*
 * Reduces readings to the points the chart draws. The constructor drops non-finite averages,
 * splits the rest into runs at gaps and gives each run buckets in proportion to its time;
 * makePoint() turns each bucket into a point. fraction() then places dates on the whole span, and
 * nearestIndex() searches those places. Readings must come oldest first, since the first and last
 * kept ones set the span.
 */
#include "history/HistoryChartModel.h"

#include "theme/ChartBucket.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrevane {

HistoryChartModel::HistoryChartModel(std::span<const HistoryReading> readings, HistoryRange range, long long maxPoints)
{
    std::vector<HistoryReading> kept;
    kept.reserve(readings.size());
    for (const HistoryReading& reading : readings) {
        if (std::isfinite(reading.average))
            kept.push_back(reading);
    }
    // The model then has no span and no segments, so fraction() gives 0.5 and nearestIndex() gives
    // none.
    if (kept.empty())
        return;
    start = kept.front().date;
    end = kept.back().date;

    const double limit = chartGapLimit(range);
    std::vector<std::pair<std::size_t, std::size_t>> runs; // [first, last)
    std::size_t first = 0;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        // A marked discontinuity splits even when the dates are close together; the reading after
        // the gap opens the new run.
        if (kept[i].discontinuityBefore || kept[i].date.secondsSince(kept[i - 1].date) > limit) {
            runs.emplace_back(first, i);
            first = i;
        }
    }
    runs.emplace_back(first, kept.size());

    // At least one second, so a history with a single date doesn't divide by zero below.
    const double span = std::max(1.0, end->secondsSince(*start));
    const double m = static_cast<double>(std::max(1LL, maxPoints));
    segments.reserve(runs.size());
    for (const auto& [from, to] : runs) {
        const std::span<const HistoryReading> segment(kept.data() + from, to - from);
        const double segmentSpan = segment.back().date.secondsSince(segment.front().date);
        // With 148 points for 3600 s, a run of 900 s gets 37 buckets. Rounding up and the minimum
        // of 1 keep short runs visible, so the total can exceed `maxPoints` by up to one per run.
        const auto count = std::max(1LL, static_cast<long long>(std::ceil(segmentSpan * m / span)));
        segments.push_back(bucketed(segment, count));
    }
}

std::vector<HistoryChartModel::Point> HistoryChartModel::bucketed(std::span<const HistoryReading> segment,
                                                                  long long bucketCount)
{
    std::vector<double> averages;
    averages.reserve(segment.size());
    for (const HistoryReading& reading : segment)
        averages.push_back(reading.average);
    const std::vector<ChartBucket> buckets = ChartBucket::downsample(averages, bucketCount);
    std::vector<Point> points;
    points.reserve(buckets.size());
    for (const ChartBucket& bucket : buckets)
        points.push_back(makePoint(segment, bucket));
    return points;
}

HistoryChartModel::Point HistoryChartModel::makePoint(std::span<const HistoryReading> segment,
                                                      const ChartBucket& bucket)
{
    const auto first = static_cast<std::size_t>(bucket.first);
    const auto last = static_cast<std::size_t>(bucket.last);
    Point point;
    point.start = segment[first].date;
    point.end = segment[last].date;
    // The point stands halfway through its bucket's time, not at the mean of its readings' dates.
    point.date = point.start.adding(point.end.secondsSince(point.start) / 2);
    point.average = bucket.average;
    point.low = bucket.low;
    double high = -std::numeric_limits<double>::infinity();
    for (std::size_t i = first; i <= last; ++i) {
        const HistoryReading& reading = segment[i];
        // A missing peak falls back to the average, and a peak below the average can't pull the
        // top under it.
        high = std::max(high, std::max(reading.peak.value_or(reading.average), reading.average));
    }
    point.high = high;
    point.samples = bucket.last - bucket.first + 1;
    return point;
}

std::vector<HistoryChartModel::Point> HistoryChartModel::points() const
{
    std::vector<Point> all;
    for (const std::vector<Point>& segment : segments)
        all.insert(all.end(), segment.begin(), segment.end());
    return all;
}

double HistoryChartModel::fraction(const Date& date) const
{
    // A span of zero length has no proportion to give, so its dates go to the middle.
    if (!start || !end || *end <= *start)
        return 0.5;
    return std::clamp(date.secondsSince(*start) / end->secondsSince(*start), 0.0, 1.0);
}

std::optional<long long> HistoryChartModel::nearestIndex(double x) const
{
    long long index = 0;
    std::optional<long long> best;
    double bestDistance = 0;
    for (const std::vector<Point>& segment : segments) {
        for (const Point& point : segment) {
            const double distance = std::abs(fraction(point.date) - x);
            // The strict comparison lets the earlier point win a tie. `index` counts on across
            // segments and so matches the order of points().
            if (!best || distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
            ++index;
        }
    }
    return best;
}

} // namespace kestrevane
