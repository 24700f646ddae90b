#pragma once
// The arithmetic the strip charts share: pixel snapping, sample normalisation, bucket averages,
// the bar layouts and the geometry of the line and column charts. Pure functions, so every
// worked number can be checked without drawing.
#include "core/CPUCoreKind.h"

#include <QRectF>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kestrevane {

using StripRange = std::pair<double, double>;

// The finite samples, in order.
std::vector<double> finiteStripSamples(std::span<const double> samples);
// The last `count` values (all when there are fewer).
std::vector<double> lastStripSamples(std::vector<double> values, std::size_t count);

// round(v × s) / s, halves away from zero, with s = max(scale, 1).
double stripSnap(double value, double scale);

// The canvas of a chart inset by 1 pt: where everything but the frame is drawn.
QRectF stripPlotRect(double width, double height);

// Finite samples mapped to 0…1 by the range (when lo < hi) or by their own spread (15 % margin);
// equal samples map to 0 when they are (nearly) zero, else 0.55. Empty when nothing is finite.
std::vector<double> normalizeStripSamples(std::span<const double> samples, std::optional<StripRange> range);

// At most `count` means of `size` samples each, walking back from the newest; oldest first.
std::vector<double> bucketStripSamples(std::span<const double> samples, int count, int size);

struct StripBarLayout {
    int count = 0;
    double barWidth = 3;
    double gap = 2;
    double x0 = 0; // left edge of the first bar
};
// Bars of 3 pt with 2 pt gaps centred in the plot: at least 3 of them.
StripBarLayout stripBarLayout(const QRectF& plot);

struct CoreBuckets {
    std::vector<double> values;
    std::vector<CPUCoreKind> kinds; // empty unless every bucket has a kind
};
// Per-core loads averaged into at most ⌊width⌋ − 1 bars, never across a change of kind.
CoreBuckets bucketCoreLoads(std::span<const double> loads, std::span<const CPUCoreKind> kinds, double width);

struct CoreBarLayout {
    double barWidth = 0;
    double gap = 1;
    int split = 0;      // first bar of the second cluster
    bool single = true; // one cluster only
    double extra() const { return single ? 0 : 1; }
};
CoreBarLayout coreBarLayout(std::span<const CPUCoreKind> kinds, int count, double width);

// One column of the line chart: x, its top edge, and the lower band's top when it has one.
struct StripColumn {
    double x = 0;
    double top = 0;
    std::optional<double> lowerTop;
};
// The columns of a line chart in `plot`: the last ⌊width⌋ finite samples, the newest touching the
// right edge; every sample at least one point high.
std::vector<StripColumn> stripGraphColumns(const QRectF& plot, std::span<const double> samples,
                                           std::span<const double> lowerSamples, std::optional<StripRange> range,
                                           bool withLower, double scale);

// The y of the three rows of grid dots and the x of the dots in a row.
std::vector<double> stripGridRows(const QRectF& plot, double scale);
std::vector<double> stripGridColumns(const QRectF& plot);

// The shared scale of the mirrored chart: 1.05 × the largest value when above 100, else 105.
double mirroredScale(std::span<const double> a, std::span<const double> b);

// The bars of a bar history chart: rectangle, opacity and the lower band's height (0 for none).
struct StripBar {
    QRectF rect;
    double opacity = 1;
    double lowerHeight = 0;
};
std::vector<StripBar> stripBarHistoryBars(const QRectF& plot, std::span<const double> samples,
                                          std::span<const double> lowerSamples, std::optional<StripRange> range,
                                          int bucketSize, bool prebucketed, bool withLower, double scale);

// The core bars: rectangles and kinds (efficiency or not).
struct StripCoreBar {
    QRectF rect;
    bool efficiency = false;
};
std::vector<StripCoreBar> stripCoreBars(const QRectF& plot, std::span<const double> loads,
                                        std::span<const CPUCoreKind> kinds, double scale);

// The level gauge's fill width (snapped), 0 for nothing.
double stripLevelFillWidth(double level, double trackWidth, double scale);

} // namespace kestrevane
