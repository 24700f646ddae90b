#pragma once
// What the Usage History chart draws for one metric over one range: runs of points never joined
// across a gap, each run thinned to its share of the chart's width, every point carrying the mean,
// lowest and highest value of the readings it stands for. A plain value, rebuilt on each redraw.
#include "history/HistoryRange.h"
#include "history/HistoryReading.h"

#include <optional>
#include <span>
#include <vector>

namespace kestrevane {

struct ChartBucket;

struct HistoryChartModel {
    struct Point {
        Date date;  // where the point is drawn: halfway between start and end
        Date start; // the first reading's date
        Date end;   // the last reading's date
        double average = 0;
        double low = 0;
        double high = 0; // highest peak (the average stands in for a missing or lower one)
        long long samples = 0;

        friend bool operator==(const Point&, const Point&) = default;
    };

    std::vector<std::vector<Point>> segments;
    std::optional<Date> start;
    std::optional<Date> end;

    HistoryChartModel() = default;
    // `maxPoints`: how many points the whole chart should hold at most (the plot width ÷ 3).
    HistoryChartModel(std::span<const HistoryReading> readings, HistoryRange range, long long maxPoints);

    // Every point of every segment, in order; indices of the scrub and the selection count here.
    std::vector<Point> points() const;
    // The horizontal position of a date, 0 at start to 1 at end; 0.5 without a span.
    double fraction(const Date& date) const;
    // The point nearest the position x (0…1); the earlier one on a tie; none without points.
    std::optional<long long> nearestIndex(double x) const;

    // One segment as its points, given its bucket count.
    static std::vector<Point> bucketed(std::span<const HistoryReading> segment, long long bucketCount);
    static Point makePoint(std::span<const HistoryReading> segment, const ChartBucket& bucket);

    friend bool operator==(const HistoryChartModel&, const HistoryChartModel&) = default;
};

} // namespace kestrevane
