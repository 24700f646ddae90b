#pragma once
// Where a sparkline's samples, grid lines and end dot fall in a drawing area.
#include <QPointF>
#include <QRectF>
#include <optional>
#include <span>
#include <vector>

namespace kestrevane {

struct SparklineScale {
    double maxV = 100; // value at the top of the plotting band
    double minV = 0;   // value at the bottom
    std::optional<int> slotCount; // fixed horizontal slots, newest sample at the right edge

    friend bool operator==(const SparklineScale&, const SparklineScale&) = default;
};

// Plotting width: narrowed by 3 (at least 1) when an end dot is shown.
double sparklinePlotWidth(double width, bool showsEndDot);

// The points of the series in a plot of `plotWidth` x `height`; empty when nothing can be plotted
// (a degenerate area or range, no samples, or any sample that is not finite).
std::vector<QPointF> sparklinePoints(std::span<const double> samples, const SparklineScale& scale, double plotWidth,
                                     double height);

// The y of each of `gridLines` horizontal grid lines in an area `height` high.
std::vector<double> sparklineGridYs(int gridLines, double height);

// Centre of the end dot for the last point, kept 2.4 inside the top and bottom edges.
QPointF sparklineEndDotCentre(QPointF last, double height);
// The halo (side 10.08) and the dot (side 4.8) around that centre.
QRectF sparklineHaloRect(QPointF centre);
QRectF sparklineDotRect(QPointF centre);

} // namespace kestrevane
