/*
 * Keeps text legible by raising an ink's opacity, never its hue, until it contrasts enough with
 * what lies behind. Translucent colours are first flattened onto their backdrop, since contrast is
 * measured between the colours as they appear.
 */
#include "panels/ReadableInk.h"

#include "core/Luminance.h"
#include "theme/Chrome.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

// Mixes each channel by the top's alpha: 0.25 of 1 over 0 gives 0.25. The result is opaque, and
// the backdrop's own alpha is ignored.
QColor laidOver(const QColor& top, const QColor& backdrop) {
    const double a = std::clamp(top.alphaF(), 0.0f, 1.0f);
    const QColor bottom = backdrop.toRgb();
    const QColor ink = top.toRgb();
    const auto mix = [a](double over, double under) { return over * a + under * (1 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(ink.redF(), bottom.redF())),
                            static_cast<float>(mix(ink.greenF(), bottom.greenF())),
                            static_cast<float>(mix(ink.blueF(), bottom.blueF())));
}

double contrastOver(const QColor& ink, const QColor& backdrop) {
    const double front = relativeLuminance(laidOver(ink, backdrop));
    const double back = relativeLuminance(backdrop);
    // The lighter one goes on top, so the ratio is at least 1; luminances 1 and 0 give 21.
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}

QColor readableInk(const QColor& ink, const QColor& backdrop, double minimum) {
    if (!ink.isValid() || !backdrop.isValid()) {
        return ink;
    }
    QColor candidate = ink;
    for (int step = static_cast<int>(std::ceil(ink.alphaF() * 100)); step <= 100; ++step) {
        if (contrastOver(candidate, backdrop) >= minimum) {
            return candidate;
        }
        candidate.setAlphaF(std::min(1.0f, static_cast<float>(step + 1) / 100.0f));
    }
    // Reached with opaque ink, which may still fall short of the minimum.
    return candidate;
}

QColor panelBackdrop(const Theme& theme) { return chromeBackground(theme); }

QColor tileBackdrop(const Theme& theme) { return laidOver(theme.tile, panelBackdrop(theme)); }

QColor smallSecondaryInk(const Theme& theme, double opacity) {
    return smallSecondaryInk(theme, opacity, panelBackdrop(theme));
}

QColor smallSecondaryInk(const Theme& theme, double opacity, const QColor& backdrop) {
    QColor ink = theme.sub;
    // The clamp keeps an opacity above 1 from leaving the alpha range.
    ink.setAlphaF(static_cast<float>(std::clamp(ink.alphaF() * opacity, 0.0, 1.0)));
    return readableInk(ink, backdrop);
}

} // namespace kestrevane
