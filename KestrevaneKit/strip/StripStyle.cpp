/*
 * Turns a strip item's state into concrete colours and opacities. Alert colours are fixed hex
 * values for a dark or light bar, calm text is the bar's own colour at some opacity, and chart
 * inks come from the palette with lightness limited and chroma scaled. valueColor() is the base
 * that glyphColor() and both chart inks reuse once severity applies. No colour here includes
 * availabilityOpacity(), which is a separate factor.
 */
#include "strip/StripStyle.h"

#include "core/ColorHex.h"
#include "core/ColorOpacity.h"

#include <algorithm>

namespace kestrevane {

namespace {

QColor hex(const char16_t* text) { return colorFromHex(QStringView(text)); }

QColor oklch(double l, double c, double h) { return OKLCH{l, c, h}.toColor(); }

// Beside its numbers a chart keeps its palette, as valueColor() already shows the severity there.
bool chartTakesSeverity(const StripStyle& style) {
    return style.mode == MenuBarDisplayMode::chart && style.severity != StripSeverity::normal;
}

} // namespace

QColor StripStyle::primaryAt(double opacity) const { return withOpacity(primary, opacity); }

QColor StripStyle::valueColor() const {
    switch (severity) {
    case StripSeverity::warning: return dark ? hex(u"#FF9F0A") : hex(u"#965500");
    case StripSeverity::critical: return dark ? hex(u"#FF453A") : hex(u"#C60019");
    case StripSeverity::normal: break;
    }
    return primaryAt(dark ? 0.92 : 0.86);
}

QColor StripStyle::glyphColor() const {
    if (severity != StripSeverity::normal) {
        return valueColor();
    }
    return primaryAt(dark ? 0.68 : 0.58);
}

double StripStyle::availabilityOpacity() const {
    switch (availability) {
    case StripAvailability::live: return 1;
    case StripAvailability::stale: return dark ? 0.72 : 0.78;
    case StripAvailability::loading:
    case StripAvailability::unavailable: break;
    }
    return dark ? 0.62 : 0.72;
}

StripInk StripStyle::ink() const {
    if (chartTakesSeverity(*this)) {
        return {valueColor(), valueColor(), std::nullopt};
    }
    const auto [l, c, h] = palette;
    // A dark bar holds lightness within 0.66 to 0.76 (0.5 becomes 0.66, 0.9 becomes 0.76); a light
    // bar only caps it at 0.55, so 0.4 stays.
    if (dark) {
        return {oklch(std::min(std::max(l, 0.66), 0.76), c, h), oklch(0.93, c * 0.5, h), std::nullopt};
    }
    return {oklch(std::min(l, 0.55), c, h), oklch(0.4, c, h), std::nullopt};
}

StripInk StripStyle::secondaryInk() const {
    if (chartTakesSeverity(*this)) {
        return {withOpacity(valueColor(), 0.5), withOpacity(valueColor(), 0.7), std::nullopt};
    }
    // The palette's own lightness is dropped, so palettes that differ only in lightness share one
    // secondary ink.
    const auto [l, c, h] = palette;
    (void)l;
    if (dark) {
        return {oklch(0.86, c * 0.52, h), oklch(0.97, c * 0.3, h), std::nullopt};
    }
    return {oklch(0.74, c * 0.52, h), oklch(0.55, c * 0.6, h), std::nullopt};
}

// Unlike ink(), severity wins here in every display mode, and the light-bar hexes differ from
// those in valueColor().
StripInk StripStyle::batteryInk() const {
    switch (severity) {
    case StripSeverity::warning: {
        const QColor c = dark ? hex(u"#FF9F0A") : hex(u"#C77700");
        return {c, c, std::nullopt};
    }
    case StripSeverity::critical: {
        const QColor c = dark ? hex(u"#FF453A") : hex(u"#D70015");
        return {c, c, std::nullopt};
    }
    case StripSeverity::normal: break;
    }
    return ink();
}

QColor StripStyle::loadingColor() const { return primaryAt(dark ? 0.68 : 0.58); }

QColor StripStyle::placeholderColor() const { return primaryAt(dark ? 0.42 : 0.48); }

} // namespace kestrevane
