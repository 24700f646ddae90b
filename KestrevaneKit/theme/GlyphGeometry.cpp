/*
 * Computes glyph shapes as plain numbers, with y growing downwards, and leaves the drawing to the
 * caller. For the equaliser, the heights from eqBarHeights are the input of eqBarRects.
 */
#include "theme/GlyphGeometry.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

// For 24 x 12 the cap is 1.92 and the body 20.58 wide, so the terminal runs from 21.58 to 23.5. At
// 50 percent the level is half of 17.58, which is 8.79.
BatteryGlyphGeometry batteryGlyphGeometry(double charge, double width, double height) {
    BatteryGlyphGeometry g;
    const double cap = std::max(width * 0.08, 1.5);
    const double body = width - cap - 1.5;
    g.body = QRectF(0.5, 0.5, body, height - 1);
    g.bodyRadius = std::min(height * 0.25, 2.5);
    g.terminal = QRectF(body + 1, height * 0.32, cap, height * 0.36);
    g.terminalRadius = cap * 0.5;
    double f = 0;
    if (std::isfinite(charge)) {
        f = charge < 100 ? std::max(charge, 0.0) / 100.0 : 1.0;
    }
    g.level = QRectF(1.5, 1.75, f * std::max(body - 3, 0.0), std::max(height - 3.5, 1.0));
    g.levelRadius = std::min(height * 0.16, 1.5);
    return g;
}

std::array<double, 3> eqBarHeights(bool playing, bool reduceMotion, double t) {
    if (!playing) {
        return {4, 8, 5};
    }
    if (reduceMotion) {
        return {7, 11, 8};
    }
    // Maps the sine from -1..1 to 4..12, so a bar stays inside the 12-high frame; the phases keep
    // the bars out of step.
    const auto h = [t](double phase) { return 4 + 8 * (std::sin(4.2 * t + phase) + 1) / 2; };
    return {h(0), h(1.8), h(3.6)};
}

std::array<QRectF, 3> eqBarRects(const std::array<double, 3>& heights) {
    constexpr double barWidth = 2.5;
    constexpr double gap = 2;
    constexpr double total = 3 * barWidth + 2 * gap; // 11.5
    const double left = (12 - total) / 2;
    std::array<QRectF, 3> rects;
    for (std::size_t i = 0; i < 3; ++i) {
        const double x = left + static_cast<double>(i) * (barWidth + gap);
        rects[i] = QRectF(x, 12 - heights[i], barWidth, heights[i]);
    }
    return rects;
}

} // namespace kestrevane
