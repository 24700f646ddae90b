#pragma once
// Relative luminance and the ink rule for text on coloured fills.
#include <QColor>

namespace kestrevane {

// WCAG 2.0 relative luminance of the colour's sRGB form, 0...1; opacity is ignored.
// An invalid colour has luminance 0.
double relativeLuminance(const QColor& color);

// WCAG 2.0 contrast ratio of two colours, 1...21 (opacity ignored, as by relativeLuminance).
double contrastRatio(const QColor& a, const QColor& b);

// The dark ink "#101014" used on bright accent fills.
QColor inkOnAccentColor();

// Ink for text and glyphs on a fill: the dark ink when the fill's luminance is above 0.45,
// otherwise white.
QColor inkForFill(const QColor& fill);

} // namespace kestrevane
