#pragma once
// The geometry of the editor's stage, as pure functions: the scale of the item row, the slots of
// the items with the gap a drag opens, the drop index under the pointer and the row's frame.
// Widths are the items' strip widths (MenuBarItemPreview::itemWidth); slots are in unscaled row
// coordinates, frames in the editor's coordinates.
#include "core/ModuleID.h"
#include "editor/EditorDrag.h"

#include <QRectF>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace kestrevane::stage {

inline constexpr double barHeight = 26;    // the imitation top bar
inline constexpr double stageHeight = 70;  // bar and hint area
inline constexpr double rowHeight = 22;    // the item row, unscaled
inline constexpr double markLeading = 14;  // the app's mark at the bar's left
inline constexpr double markWidth = 14;
inline constexpr double controlsGlyphWidth = 14; // the controls glyph at the bar's right
inline constexpr double controlsGlyphPadding = 12;
inline constexpr double dropMarginX = 12;  // the drop zone: the stage widened by these
inline constexpr double dropMarginY = 14;
inline constexpr double minimumScale = 0.55;
inline constexpr double dragThreshold = 3; // a press that moves less stays a click

// The width of every module's item, indexed by ordinal.
using ItemWidths = std::array<double, moduleIDCount>;

inline double widthOf(const ItemWidths& widths, ModuleID module) {
    return widths[static_cast<std::size_t>(ordinal(module))];
}

// The row's width at scale 1 with room for one more item: app + 6, each visible item + 1, and the
// widest module of the default order that is not visible + 1 (when any is, and it is wider than 0).
double naturalBarWidth(const std::vector<ModuleID>& visible, const ItemWidths& widths);

// min(max(max(stage width − 74, 160) / max(natural, 1), 0.55), 1).
double previewScale(double stageWidth, double naturalWidth);

// The visible items without the dragged one (all of them without a drag).
std::vector<ModuleID> rowItems(const std::vector<ModuleID>& visible, const std::optional<EditorDrag>& drag);

// The row's frame in the editor: laid against the controls glyph at the right of the bar,
// vertically centred in it, `rowWidth × scale` by `22 × scale`.
QRectF rowFrame(const QRectF& stageFrame, double rowWidth, double scale);

// The position among the row items at which the drag would drop; none without a drag or with the
// pointer outside the stage widened by 12 left and right and 14 above and below. The pointer is
// mapped onto the gap-free row laid against the right edge of `rowFrame`, so the index does not
// depend on where a gap is open.
std::optional<int> dropIndex(const std::vector<ModuleID>& visible, const ItemWidths& widths,
                             const std::optional<EditorDrag>& drag, const QRectF& stageFrame, const QRectF& rowFrame,
                             double scale);

struct BarSlots {
    std::map<ModuleID, double> lefts; // left edge of each row item
    double gapEdge = 0;                // left edge of the open gap (0 when none)
    bool gapOpen = false;
    double rowWidth = 0;               // the unscaled row, with its gap

    friend bool operator==(const BarSlots&, const BarSlots&) = default;
};

// The items from x = app + 4, 1 apart, with a gap as wide as the dragged item at the drop index.
BarSlots barSlots(const std::vector<ModuleID>& visible, const ItemWidths& widths,
                  const std::optional<EditorDrag>& drag, std::optional<int> dropIndex);

// What the stage's hint says.
enum class StageHint { empty, idle, releaseToPlace, releaseToRemove, dropAbove };
StageHint stageHint(const std::optional<EditorDrag>& drag, std::optional<int> dropIndex, bool anyVisible);

// One step among the visible items, clamped to the ends; none when the module is not visible.
std::optional<int> moveTarget(const std::vector<ModuleID>& visible, ModuleID module, int step);

} // namespace kestrevane::stage
