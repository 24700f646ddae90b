#pragma once
// The fixed sizes of the strip: item height, paddings, text frames and chart slots. The width
// estimate and the drawing both read them, so an estimate equals the laid-out width.
#include "core/ModuleID.h"

#include <optional>

namespace kestrevane {

struct Prefs;

namespace stripmetrics {
inline constexpr double height = 22;       // every item
inline constexpr double chartHeight = 18;  // every strip chart
inline constexpr double stripPadding = 3;  // left and right of the whole strip
inline constexpr double itemSpacing = 1;   // between neighbouring items
inline constexpr double valueWidth = 29;   // the single value text
inline constexpr double rateWidth = 46;    // the two rate rows of net and diskIO
inline constexpr double chartGap = 4;      // between the chart and the numbers
inline constexpr double powerSymbolWidth = 9;
inline constexpr double powerSymbolGap = 1;
inline constexpr double dashboardGlyph = 13;
inline constexpr double nowPlayingGlyph = 12;
inline constexpr double appGlyph = 15;
inline constexpr double minimumItemWidth = 22;

// The chart beside the numbers: 28 pt compact, 36 pt otherwise.
inline double sideChartWidth(bool compact) { return compact ? 28 : 36; }
// The chart shown alone: 40 pt compact, 48 pt otherwise.
inline double soloChartWidth(bool compact) { return compact ? 40 : 48; }
} // namespace stripmetrics

// The user's item spacing, rounded and clamped to 1…10; none when unset or not finite.
std::optional<double> stripSpacing(const Prefs& prefs);
// Horizontal padding on each side of a module item: the spacing, else 3 compact, else 5.
double stripItemPadding(bool compact, std::optional<double> spacing);
// Width of the numbers of a module: 46 for net and diskIO, 29 for the others.
double stripNumbersWidth(ModuleID module);

} // namespace kestrevane
