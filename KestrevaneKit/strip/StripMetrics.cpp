/*
 * Turns preferences into the strip's spacing, side padding and number column width, so that width
 * calculation and drawing can share them.
 */
#include "strip/StripMetrics.h"

#include "core/Prefs.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

std::optional<double> stripSpacing(const Prefs& prefs) {
    if (!prefs.menuBarSpacing || !std::isfinite(*prefs.menuBarSpacing)) {
        return std::nullopt;
    }
    // Rounds before clamping: 12.6 becomes 13, then 10; 0.4 becomes 0, then 1.
    return std::clamp(std::round(*prefs.menuBarSpacing), 1.0, 10.0);
}

// A chosen spacing overrides the compact setting.
double stripItemPadding(bool compact, std::optional<double> spacing) {
    if (spacing) {
        return *spacing;
    }
    return compact ? 3 : 5;
}

double stripNumbersWidth(ModuleID module) {
    return module == ModuleID::net || module == ModuleID::diskIO ? stripmetrics::rateWidth
                                                                 : stripmetrics::valueWidth;
}

} // namespace kestrevane
