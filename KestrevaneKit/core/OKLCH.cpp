/*
 * Converts an OKLCH colour to gamma-encoded sRGB. Hue and chroma become two Cartesian axes, two
 * matrix steps with a cube between them give linear channels, and each channel is clamped and then
 * encoded; toColor wraps that result in a QColor.
 */
#include "core/OKLCH.h"

#include <cmath>
#include <numbers>

namespace kestrevane {

namespace {

double clampUnit(double x) {
    if (!(x > 0)) {
        return 0; // also catches NaN
    }
    return x > 1 ? 1 : x;
}

double encodeTransfer(double x) {
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

} // namespace

SRGBComponents OKLCH::toSRGB(double lightness, double chroma, double hueDegrees) {
    const double hue = hueDegrees * std::numbers::pi / 180.0;
    const double a = chroma * std::cos(hue);
    const double b = chroma * std::sin(hue);
    const double L = lightness;

    // With chroma 0, a and b vanish and all three sums equal L. Each row of the second matrix adds
    // up to 1, so greys stay neutral: L 0.5 gives 0.125 in every linear channel.
    const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
    const double lc = l_ * l_ * l_;
    const double mc = m_ * m_ * m_;
    const double sc = s_ * s_ * s_;

    const double r = 4.0767416621 * lc - 3.3077115913 * mc + 0.2309699292 * sc;
    const double g = -1.2684380046 * lc + 2.6097574011 * mc - 0.3413193965 * sc;
    const double bl = -0.0041960863 * lc - 0.7034186147 * mc + 1.7076147010 * sc;

    // Clamping comes before encoding, so the encoder sees only 0...1 and maps 1 to 1.055 - 0.055 =
    // 1.
    return SRGBComponents{encodeTransfer(clampUnit(r)), encodeTransfer(clampUnit(g)),
                          encodeTransfer(clampUnit(bl))};
}

QColor OKLCH::toColor(double opacity) const {
    const SRGBComponents rgb = toSRGB();
    // Opacity is passed on unclamped; callers keep it within 0...1.
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green),
                            static_cast<float>(rgb.blue), static_cast<float>(opacity));
}

} // namespace kestrevane
