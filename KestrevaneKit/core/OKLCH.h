#pragma once
// Perceptual colour (OKLCH) and its conversion to gamma-encoded sRGB.
#include <QColor>

namespace kestrevane {

// Gamma-encoded sRGB components, each 0...1.
struct SRGBComponents {
    double red = 0;
    double green = 0;
    double blue = 0;

    friend bool operator==(const SRGBComponents&, const SRGBComponents&) = default;
};

// A colour in OKLCH: lightness 0...1, chroma 0 and up, hue in degrees.
struct OKLCH {
    double l = 0;
    double c = 0;
    double h = 0;

    friend bool operator==(const OKLCH&, const OKLCH&) = default;

    // Converts through OKLab and linear sRGB; out-of-gamut channels are clipped one by one.
    static SRGBComponents toSRGB(double lightness, double chroma, double hueDegrees);
    SRGBComponents toSRGB() const { return toSRGB(l, c, h); }
    // The sRGB colour at the given opacity.
    QColor toColor(double opacity = 1.0) const;
};

} // namespace kestrevane
