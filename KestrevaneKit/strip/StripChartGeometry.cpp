/*
 * Turns raw readings into plot coordinates for the strip's charts, without drawing and without
 * shared state. Histories are cut to length or averaged into buckets first, then normalised to
 * 0…1, scaled by the plot height and snapped to device pixels. That order matters: a range derived
 * from the samples has to come from the ones that are shown. Core loads are averaged per kind and
 * divided by 100 instead. Since y grows downwards, bars stand on the bottom edge and a top is the
 * bottom minus a height.
 */
#include "strip/StripChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

std::vector<double> finiteOnly(std::span<const double> samples) { return finiteStripSamples(samples); }

std::vector<double> lastOf(std::vector<double> values, std::size_t count) {
    return lastStripSamples(std::move(values), count);
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

std::vector<double> finiteStripSamples(std::span<const double> samples) {
    std::vector<double> out;
    out.reserve(samples.size());
    for (const double v : samples) {
        if (std::isfinite(v)) {
            out.push_back(v);
        }
    }
    return out;
}

std::vector<double> lastStripSamples(std::vector<double> values, std::size_t count) {
    if (values.size() > count) {
        values.erase(values.begin(), values.end() - static_cast<std::ptrdiff_t>(count));
    }
    return values;
}

double stripSnap(double value, double scale) {
    // A scale below 1 counts as 1, which also rules out division by zero. At scale 2, 10.3 becomes
    // 20.6, rounds to 21 and gives 10.5, a whole device pixel.
    const double s = std::max(scale, 1.0);
    return std::round(value * s) / s;
}

QRectF stripPlotRect(double width, double height) { return QRectF(0, 0, width, height).adjusted(1, 1, -1, -1); }

std::vector<double> normalizeStripSamples(std::span<const double> samples, std::optional<StripRange> range) {
    const std::vector<double> values = finiteOnly(samples);
    if (values.empty()) {
        return {};
    }
    double lo = 0;
    double hi = 0;
    // A range that is empty or reversed is ignored and the samples' own spread is used.
    if (range && range->first < range->second) {
        lo = range->first;
        hi = range->second;
    } else {
        const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        // Without a spread the division below would have nothing to divide by. Flat zero stays on
        // the floor, while any other flat series sits a little above the middle.
        if (*mx - *mn <= 0.000001) {
            const double flat = std::fabs(*mx) < 0.000001 ? 0.0 : 0.55;
            return std::vector<double>(values.size(), flat);
        }
        // The margin keeps the extremes off the edges: for 10 and 20, d is 10, the limits are 8.5
        // and 21.5, and the samples map to about 0.12 and 0.88.
        const double d = *mx - *mn;
        lo = *mn - 0.15 * d;
        hi = *mx + 0.15 * d;
    }
    const double span = hi - lo;
    // A range with an infinite bound passes the test above but cannot be scaled, so the result is
    // empty and callers draw nothing.
    if (!std::isfinite(span) || span <= 0) {
        return {};
    }
    std::vector<double> out;
    out.reserve(values.size());
    for (const double v : values) {
        // Samples outside a given range are held at its ends.
        out.push_back(clamp01((v - lo) / span));
    }
    return out;
}

std::vector<double> bucketStripSamples(std::span<const double> samples, int count, int size) {
    const std::vector<double> values = finiteOnly(samples);
    if (values.empty() || count <= 0 || size <= 0) {
        return {};
    }
    std::vector<double> buckets;
    std::ptrdiff_t end = static_cast<std::ptrdiff_t>(values.size());
    while (end > 0 && static_cast<int>(buckets.size()) < count) {
        // Walking back from the newest keeps the newest bucket full and leaves any shortfall to
        // the oldest one. Seven samples in buckets of 3 give the means of samples 5–7, 2–4 and 1
        // alone, hence the division by end - start.
        const std::ptrdiff_t start = std::max<std::ptrdiff_t>(0, end - size);
        double sum = 0;
        for (std::ptrdiff_t i = start; i < end; ++i) {
            sum += values[static_cast<std::size_t>(i)];
        }
        buckets.push_back(sum / static_cast<double>(end - start));
        end = start;
    }
    std::reverse(buckets.begin(), buckets.end());
    return buckets;
}

StripBarLayout stripBarLayout(const QRectF& plot) {
    StripBarLayout layout;
    const double inner = plot.width() - 3;
    // n bars with gaps take 5n - 2, so the count is (inner + 2) / 5 rounded down. A plot 40 wide
    // has inner 37, giving 7 bars that take 33.
    layout.count = std::max(3, static_cast<int>(std::trunc((inner + 2) / 5)));
    const double total = 3.0 * layout.count + 2.0 * (layout.count - 1);
    // Rounding down puts the bars on whole points: with the plot's centre at 21 and a total of 33,
    // 4.5 becomes 4.
    layout.x0 = std::floor(plot.center().x() - total / 2);
    return layout;
}

CoreBuckets bucketCoreLoads(std::span<const double> loads, std::span<const CPUCoreKind> kinds, double width) {
    const int slotCount = std::max(static_cast<int>(std::floor(width)) - 1, 1);
    const std::size_t n = loads.size();
    // With enough room each core keeps its own bar. Loads pass through unfiltered here, so
    // stripCoreBars has to deal with values that are not finite.
    if (static_cast<std::size_t>(slotCount) >= n) {
        return {std::vector<double>(loads.begin(), loads.end()), std::vector<CPUCoreKind>(kinds.begin(), kinds.end())};
    }
    // Cores per bucket, rounded up: 12 cores in 9 slots need 2 each.
    const std::size_t c = (n + static_cast<std::size_t>(slotCount) - 1) / static_cast<std::size_t>(slotCount);
    CoreBuckets out;
    bool everyKind = true;
    std::vector<CPUCoreKind> bucketKinds;
    std::size_t i = 0;
    while (i < n) {
        const bool hasKind = i < kinds.size();
        std::size_t end = std::min(n, i + c);
        if (hasKind) {
            // A bucket also ends where the kinds run out, so it never mixes cores of known and
            // unknown kind.
            end = std::min(end, kinds.size());
            for (std::size_t j = i + 1; j < end; ++j) {
                if (kinds[j] != kinds[i]) {
                    end = j;
                    break;
                }
            }
        }
        double sum = 0;
        int finite = 0;
        for (std::size_t j = i; j < end; ++j) {
            if (std::isfinite(loads[j])) {
                sum += loads[j];
                ++finite;
            }
        }
        // Values that are not finite do not count towards the mean; a bucket without a finite one
        // shows 0.
        out.values.push_back(finite > 0 ? sum / finite : 0);
        if (hasKind) {
            bucketKinds.push_back(kinds[i]);
        } else {
            everyKind = false;
        }
        i = end;
    }
    // Kinds are given for all buckets or none, because coreBarLayout compares their number with
    // the number of bars.
    if (everyKind) {
        out.kinds = std::move(bucketKinds);
    }
    return out;
}

CoreBarLayout coreBarLayout(std::span<const CPUCoreKind> kinds, int count, double width) {
    CoreBarLayout layout;
    if (count <= 0) {
        return layout;
    }
    // Kinds that do not match the bars one to one are ignored and the bars form one cluster. Only
    // the first change of kind makes a split.
    if (kinds.size() == static_cast<std::size_t>(count)) {
        for (std::size_t i = 1; i < kinds.size(); ++i) {
            if (kinds[i] != kinds[i - 1]) {
                layout.split = static_cast<int>(i);
                layout.single = false;
                break;
            }
        }
    }
    const double extra = layout.extra();
    // The widest whole bar that still leaves 1 pt gaps: count × bar + (count - 1) must fit into
    // width - extra. For 8 bars of two kinds in 37, that is 37 / 8 - 1 = 3.6, so 3.
    const double c = std::floor((width - extra + 1) / count - 1);
    if (c >= 1) {
        layout.barWidth = std::min(c, 4.0);
        layout.gap = 1;
    } else {
        // Too narrow for gaps, so bars touch. Ten bars in 12 give 1.3 - 1, rounded down to 0
        // above, and end up 1 wide here.
        layout.barWidth = std::min(std::max(std::floor((width - extra) / count), 1.0), 4.0);
        layout.gap = 0;
    }
    return layout;
}

std::vector<StripColumn> stripGraphColumns(const QRectF& plot, std::span<const double> samples,
                                           std::span<const double> lowerSamples, std::optional<StripRange> range,
                                           bool withLower, double scale) {
    const std::size_t keep = static_cast<std::size_t>(std::max(std::floor(plot.width()), 1.0));
    // Cutting before normalising makes the spread that of the visible samples, so an old peak that
    // has scrolled out no longer flattens the line.
    const std::vector<double> values = normalizeStripSamples(lastOf(finiteOnly(samples), keep), range);
    const std::size_t count = values.size();
    std::vector<double> lower;
    if (withLower && count > 0) {
        lower = normalizeStripSamples(lastOf(finiteOnly(lowerSamples), count), range);
    }
    std::vector<StripColumn> columns;
    columns.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        StripColumn column;
        // Columns are one point apart, so the newest starts at right - 1 and ends on the right
        // edge; a short history leaves the left side empty.
        column.x = plot.right() - static_cast<double>(count) + static_cast<double>(i);
        const double v = clamp01(values[i]);
        const double height = stripSnap(plot.height() * v, scale);
        column.top = std::min(plot.bottom() - 1, plot.bottom() - height);
        // Lower values are matched from the newest end.
        const std::ptrdiff_t fromEnd = static_cast<std::ptrdiff_t>(count - 1 - i);
        // With 5 columns and 3 lower values, the newest column takes index 2 and the two oldest
        // get a negative index and no lower band.
        const std::ptrdiff_t li = static_cast<std::ptrdiff_t>(lower.size()) - 1 - fromEnd;
        if (li >= 0) {
            const double lv = std::min(v, lower[static_cast<std::size_t>(li)]);
            double top = std::min(plot.bottom() - 1, plot.bottom() - stripSnap(plot.height() * lv, scale));
            // Leaves at least one point of the upper band visible. In a column just one point high
            // this pushes the lower top onto the bottom edge, and the band is dropped.
            top = std::max(top, column.top + 1);
            if (top < plot.bottom()) {
                column.lowerTop = top;
            }
        }
        columns.push_back(column);
    }
    return columns;
}

std::vector<double> stripGridRows(const QRectF& plot, double scale) {
    return {stripSnap(plot.bottom() - 0.25 * plot.height(), scale),
            stripSnap(plot.bottom() - 0.5 * plot.height(), scale),
            stripSnap(plot.bottom() - 0.75 * plot.height(), scale)};
}

std::vector<double> stripGridColumns(const QRectF& plot) {
    std::vector<double> xs;
    // Dots sit on every second point, clear of both edges: a plot from 1 to 11 gets 2, 4, 6 and 8.
    for (double x = plot.left() + 1; x < plot.right() - 1; x += 2) {
        xs.push_back(x);
    }
    return xs;
}

double mirroredScale(std::span<const double> a, std::span<const double> b) {
    double largest = -std::numeric_limits<double>::infinity();
    for (const auto series : {a, b}) {
        for (const double v : series) {
            if (std::isfinite(v)) {
                largest = std::max(largest, v);
            }
        }
    }
    // Both series share one scale, so their heights can be compared. With no finite value, largest
    // is still minus infinity and the result is 105.
    return largest > 100 ? 1.05 * largest : 105;
}

std::vector<StripBar> stripBarHistoryBars(const QRectF& plot, std::span<const double> samples,
                                          std::span<const double> lowerSamples, std::optional<StripRange> range,
                                          int bucketSize, bool prebucketed, bool withLower, double scale) {
    const StripBarLayout layout = stripBarLayout(plot);
    const QRectF b = plot.adjusted(1.5, 1.5, -1.5, -1.5);
    const int n = layout.count;
    std::vector<double> raw = prebucketed ? lastOf(std::vector<double>(samples.begin(), samples.end()),
                                                   static_cast<std::size_t>(n))
                                          : bucketStripSamples(samples, n, bucketSize);
    const std::vector<double> values = normalizeStripSamples(raw, range);
    // Counted after normalising, because prebucketed input can contain values that are not finite
    // and are dropped there.
    const int m = static_cast<int>(values.size());
    std::vector<double> lower;
    if (withLower && m > 0) {
        lower = normalizeStripSamples(bucketStripSamples(lowerSamples, m, bucketSize), range);
    }
    std::vector<StripBar> bars;
    bars.reserve(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        // Aligns a short history to the right: 4 bars in 7 slots take slots 3 to 6.
        const int slot = i + n - m;
        const double x = layout.x0 + 5.0 * slot;
        const double v = clamp01(values[static_cast<std::size_t>(i)]);
        // Even a zero gets a bar 3 high, unless the inset plot itself is lower than that.
        const double height = std::min(std::max(3.0, stripSnap(b.height() * v, scale)), b.height());
        StripBar bar;
        bar.rect = QRectF(x, b.bottom() - height, 3, height);
        // Older bars fade: four bars get 0.45, 0.63, 0.82 and 1. A single bar is opaque, which
        // also avoids dividing by zero.
        bar.opacity = m < 2 ? 1.0 : (static_cast<double>(i) / (m - 1)) * 0.55 + 0.45;
        if (static_cast<std::size_t>(i) < lower.size()) {
            const double lv = clamp01(std::min(v, lower[static_cast<std::size_t>(i)]));
            const double lh = stripSnap(b.height() * lv, scale);
            // A lower band under one point keeps the height 0, which means no band.
            if (lh >= 1) {
                bar.lowerHeight = lh;
            }
        }
        bars.push_back(bar);
    }
    return bars;
}

std::vector<StripCoreBar> stripCoreBars(const QRectF& plot, std::span<const double> loads,
                                        std::span<const CPUCoreKind> kinds, double scale) {
    const QRectF f = plot.adjusted(1.5, 1.5, -1.5, -1.5);
    const CoreBuckets buckets = bucketCoreLoads(loads, kinds, f.width());
    const int n = static_cast<int>(buckets.values.size());
    if (n == 0) {
        return {};
    }
    const CoreBarLayout layout = coreBarLayout(buckets.kinds, n, f.width());
    const double total = layout.extra() + layout.barWidth * n + layout.gap * (n - 1);
    // Must use the same total as the loop below, including the extra point between clusters, or
    // the bars would sit off centre.
    const double x0 = std::floor(plot.left() + (plot.width() - total) / 2);
    std::vector<StripCoreBar> bars;
    bars.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double x = x0 + (layout.barWidth + layout.gap) * i;
        // The second cluster moves right by the point that extra() reserved, so its distance from
        // the first is one wider than the usual gap.
        if (!layout.single && i >= layout.split) {
            x += 1;
        }
        const double load = buckets.values[static_cast<std::size_t>(i)];
        // Loads are percentages: 50 gives 0.5, and anything above 100 fills the height.
        const double value = std::isfinite(load) ? clamp01(load / 100) : 0;
        const double height =
            std::min(std::max(layout.barWidth, stripSnap(f.height() * value, scale)), f.height());
        StripCoreBar bar;
        bar.rect = QRectF(x, f.bottom() - height, layout.barWidth, height);
        bar.efficiency = static_cast<std::size_t>(i) < buckets.kinds.size() &&
                         buckets.kinds[static_cast<std::size_t>(i)] == CPUCoreKind::efficiency;
        bars.push_back(bar);
    }
    return bars;
}

double stripLevelFillWidth(double level, double trackWidth, double scale) {
    // The level is a fraction from 0 to 1. Half of a track 21 wide is 10.5, drawn as 11 at scale 1
    // and as 10.5 at scale 2.
    const double v = std::isfinite(level) ? clamp01(level) : 0;
    return stripSnap(v * trackWidth, scale);
}

} // namespace kestrevane
