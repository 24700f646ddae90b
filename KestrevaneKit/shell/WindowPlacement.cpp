/*
 * Plain geometry that keeps no state: it picks the screen a window belongs to by overlap area,
 * then clamps the window's origin into that screen one axis at a time. fitWindow() shrinks first
 * and clamps afterwards, because the clamp depends on the final size.
 */
#include "shell/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

double overlapArea(const QRectF& screen, const QRectF& window) {
    // Non-finite input counts as no overlap, so a NaN area never enters the comparison between
    // screens.
    if (!finite(window.topLeft()) || !std::isfinite(window.width()) || !std::isfinite(window.height())) {
        return 0;
    }
    const QRectF common = screen.intersected(window);
    return common.isEmpty() ? 0 : common.width() * common.height();
}

// The outer max wins over the min. On a screen from 0 to 1000, a window 300 wide at 900 moves to
// 700; one 1200 wide at 50 gets min(-200, 50) and ends at 0.
double clampAxis(double value, double low, double high, double extent) {
    if (!std::isfinite(value)) {
        value = low;
    }
    // A window larger than the screen keeps its leading (left or top) edge on it.
    return std::max(low, std::min(high - extent, value));
}

QPointF clampInto(const QRectF& screen, QPointF origin, QSizeF size) {
    return {clampAxis(origin.x(), screen.left(), screen.right(), size.width()),
            clampAxis(origin.y(), screen.top(), screen.bottom(), size.height())};
}

}  // namespace

std::optional<std::size_t> screenWithLargestOverlap(const std::vector<QRectF>& screens, const QRectF& window) {
    if (screens.empty()) {
        return std::nullopt;
    }
    std::size_t best = 0;
    double bestArea = overlapArea(screens[0], window);
    for (std::size_t i = 1; i < screens.size(); ++i) {
        const double area = overlapArea(screens[i], window);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

QPointF clampWindowOrigin(const std::vector<QRectF>& screens, QPointF origin, QSizeF size) {
    const auto chosen = screenWithLargestOverlap(screens, QRectF(origin, size));
    if (!chosen) {
        return origin;
    }
    return clampInto(screens[*chosen], origin, size);
}

WindowFit fitWindow(const std::vector<QRectF>& screens, const QRectF& frame, QSizeF designSize) {
    WindowFit fit{designSize, frame.size(), frame.topLeft()};
    const auto chosen = screenWithLargestOverlap(screens, frame);
    if (!chosen) {
        return fit;
    }
    const QRectF& screen = screens[*chosen];
    // One tight axis is enough to enter, but min() leaves an axis that fits as it was: an 800 ×
    // 900 frame on a 1280 × 720 screen becomes 800 × 720.
    if (screen.height() < frame.height() || screen.width() < frame.width()) {
        fit.minimumSize = QSizeF(std::min(screen.width(), designSize.width()),
                                 std::min(screen.height(), designSize.height()));
        fit.size = QSizeF(std::min(screen.width(), frame.width()), std::min(screen.height(), frame.height()));
    }
    // Clamped into the screen it was fitted to, not whichever the smaller window now overlaps most.
    fit.origin = clampInto(screen, frame.topLeft(), fit.size);
    return fit;
}

}  // namespace kestrevane
