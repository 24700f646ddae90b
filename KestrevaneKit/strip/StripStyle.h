#pragma once
// The colour rules of a strip item: value and glyph colours by severity, the fade by data state,
// and the chart inks built from the item's palette.
#include "core/MenuBarDisplayMode.h"
#include "core/OKLCH.h"
#include "core/StripSeverity.h"
#include "strip/StripAvailability.h"
#include "strip/StripInk.h"

#include <QColor>

namespace kestrevane {

struct StripStyle {
    bool dark = true;
    QColor primary; // the bar's text colour
    OKLCH palette;
    StripSeverity severity = StripSeverity::normal;
    StripAvailability availability = StripAvailability::live;
    MenuBarDisplayMode mode = MenuBarDisplayMode::numbersAndChart;

    QColor primaryAt(double opacity) const;
    QColor valueColor() const;
    QColor glyphColor() const;
    double availabilityOpacity() const;
    StripInk ink() const;
    StripInk secondaryInk() const;
    StripInk batteryInk() const;
    // The loading arc's and the unavailable placeholder's colours.
    QColor loadingColor() const;
    QColor placeholderColor() const;

    bool operator==(const StripStyle&) const = default;
};

} // namespace kestrevane
