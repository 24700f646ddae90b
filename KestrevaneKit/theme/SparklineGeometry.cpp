/*
 * Turns samples into plot coordinates with y growing downwards, without drawing anything. The plot
 * width is meant to be settled first, since it leaves room for the end dot, and the points are
 * then spread across it. The dot's centre comes from the last point, and the halo and dot squares
 * from that centre.
 */
#include "theme/SparklineGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

double sparklinePlotWidth(double width, bool showsEndDot) { return showsEndDot ? std::max(width - 3, 1.0) : width; }

std::vector<QPointF> sparklinePoints(std::span<const double> samples, const SparklineScale& scale, double plotWidth,
                                     double height) {
    std::vector<QPointF> points;
    const double range = scale.maxV - scale.minV;
    if (!std::isfinite(plotWidth) || plotWidth <= 0 || !std::isfinite(height) || height <= 0 ||
        !std::isfinite(range) || range <= 0 || !std::isfinite(scale.minV) || samples.empty()) {
        return points;
    }
    if (!std::all_of(samples.begin(), samples.end(), [](double v) { return std::isfinite(v); })) {
        return points;
    }
    const double inset = std::min(height * 0.5, 2.0);
    const auto yOf = [&](double v) {
        // Values outside the scale are pinned to the band's edges. At height 24 the inset is 2, so
        // 50 on a 0 to 100 scale gives 22 - 20 * 0.5 = 12. Below height 4 the band shrinks to the
        // middle line instead of turning over.
        const double t = std::clamp((v - scale.minV) / range, 0.0, 1.0);
        return (height - inset) - (height - 2 * inset) * t;
    };
    const std::size_t n = samples.size();
    if (n == 1) {
        const double y = yOf(samples[0]);
        // One sample cannot form a line, so it becomes a stub one unit long at the right edge when
        // slots are used, or a flat line across the plot otherwise.
        if (scale.slotCount) {
            points = {QPointF(plotWidth - 1, y), QPointF(plotWidth, y)};
        } else {
            points = {QPointF(0, y), QPointF(plotWidth, y)};
        }
        return points;
    }
    points.reserve(n);
    // Fewer than two slots would make the divisor below zero or negative, so the samples are then
    // spread over the whole width.
    const bool fixedSlots = scale.slotCount && *scale.slotCount >= 2;
    for (std::size_t j = 0; j < n; ++j) {
        double x;
        if (fixedSlots) {
            // Counts back from the right edge: three samples in five slots across 100 land at 50,
            // 75 and 100.
            x = plotWidth - (plotWidth / (*scale.slotCount - 1)) * static_cast<double>(n - 1 - j);
        } else {
            x = (plotWidth / static_cast<double>(n - 1)) * static_cast<double>(j);
        }
        points.emplace_back(x, yOf(samples[j]));
    }
    return points;
}

std::vector<double> sparklineGridYs(int gridLines, double height) {
    std::vector<double> ys;
    for (int i = 1; i <= gridLines; ++i) {
        // Height 24 with three lines gives 6.25, 12.25 and 18.25; a count of zero or less gives
        // none.
        ys.push_back(std::round(height * i / (gridLines + 1)) + 0.25); // std::round: half away from zero
    }
    return ys;
}

QPointF sparklineEndDotCentre(QPointF last, double height) {
    // The bottom limit is applied last, so it wins when the area is under 4.8 high.
    return QPointF(last.x(), std::min(height - 2.4, std::max(last.y(), 2.4)));
}

QRectF sparklineHaloRect(QPointF centre) { return QRectF(centre.x() - 5.04, centre.y() - 5.04, 10.08, 10.08); }

QRectF sparklineDotRect(QPointF centre) { return QRectF(centre.x() - 2.4, centre.y() - 2.4, 4.8, 4.8); }

} // namespace kestrevane
