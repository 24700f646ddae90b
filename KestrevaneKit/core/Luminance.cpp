/*
 * Turns colours into linear-light luminance, from which the contrast ratio and the choice between
 * dark and white ink follow.
 */
#include "core/Luminance.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

double linearise(double x) { return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

} // namespace

double relativeLuminance(const QColor& color) {
    if (!color.isValid()) {
        return 0;
    }
    const QColor rgb = color.toRgb();
    return 0.2126 * linearise(rgb.redF()) + 0.7152 * linearise(rgb.greenF()) + 0.0722 * linearise(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the argument order does not matter; white and black give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor inkOnAccentColor() {
    static const QColor ink(0x10, 0x10, 0x14);
    return ink;
}

QColor inkForFill(const QColor& fill) {
    return relativeLuminance(fill) > 0.45 ? inkOnAccentColor() : QColor(Qt::white);
}

} // namespace kestrevane
