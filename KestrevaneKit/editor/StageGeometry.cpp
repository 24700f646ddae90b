/*
 * Works out where the stage's items stand and where a dragged one would land, from widths and
 * frames passed in, with no state kept. naturalBarWidth feeds previewScale, and barSlots gives the
 * row width that rowFrame scales and places. dropIndex then reads the pointer against that frame,
 * and its result goes back into barSlots to open the gap. This circle is stable because dropIndex
 * uses only the frame's right edge, which stays put when a gap widens the row.
 */
#include "editor/StageGeometry.h"

#include <algorithm>

namespace kestrevane::stage {

double naturalBarWidth(const std::vector<ModuleID>& visible, const ItemWidths& widths) {
    double width = widthOf(widths, ModuleID::app) + 6;
    for (const ModuleID module : visible) {
        width += widthOf(widths, module) + 1;
    }
    double widestMissing = 0;
    bool missing = false;
    for (const ModuleID module : defaultModuleOrder()) {
        if (std::find(visible.begin(), visible.end(), module) == visible.end()) {
            widestMissing = missing ? std::max(widestMissing, widthOf(widths, module)) : widthOf(widths, module);
            missing = true;
        }
    }
    // With an app width of 20, visible items of 40 and 30 and a widest missing one of 50, the
    // result is 26 + 41 + 31 + 51 = 149.
    if (missing && widestMissing > 0) {
        width += widestMissing + 1;
    }
    return width;
}

double previewScale(double stageWidth, double naturalWidth) {
    // For a stage 474 wide, 400 is available: a natural width of 500 gives 0.8, 300 gives 1, and
    // 1000 gives 0.55 instead of 0.4.
    return std::min(std::max(std::max(stageWidth - 74, 160.0) / std::max(naturalWidth, 1.0), minimumScale), 1.0);
}

std::vector<ModuleID> rowItems(const std::vector<ModuleID>& visible, const std::optional<EditorDrag>& drag) {
    std::vector<ModuleID> items = visible;
    if (drag) {
        items.erase(std::remove(items.begin(), items.end(), drag->id), items.end());
    }
    return items;
}

QRectF rowFrame(const QRectF& stageFrame, double rowWidth, double scale) {
    const double right = stageFrame.right() - controlsGlyphPadding - controlsGlyphWidth - controlsGlyphPadding;
    const double height = rowHeight * scale;
    return QRectF(right - rowWidth * scale, stageFrame.top() + (barHeight - height) / 2, rowWidth * scale, height);
}

std::optional<int> dropIndex(const std::vector<ModuleID>& visible, const ItemWidths& widths,
                             const std::optional<EditorDrag>& drag, const QRectF& stageFrame, const QRectF& rowFrame,
                             double scale) {
    if (!drag) {
        return std::nullopt;
    }
    const QRectF zone = stageFrame.adjusted(-dropMarginX, -dropMarginY, dropMarginX, dropMarginY);
    const QPointF& p = drag->location;
    if (p.x() < zone.left() || p.x() > zone.right() || p.y() < zone.top() || p.y() > zone.bottom()) {
        return std::nullopt;
    }
    const std::vector<ModuleID> items = rowItems(visible, drag);
    // Must equal the rowWidth barSlots gives without a gap, or the pointer would be mapped beside
    // the drawn items.
    double gapFree = widthOf(widths, ModuleID::app) + 6;
    for (const ModuleID item : items) {
        gapFree += widthOf(widths, item) + 1;
    }
    const double s = std::max(scale, 1e-6);
    const double x = (p.x() - (rowFrame.right() - gapFree * s)) / s;
    double u = widthOf(widths, ModuleID::app) + 4;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double w = widthOf(widths, items[i]);
        // An item's middle decides the side. With app 20 and items 40 and 30, the middles are 44
        // and 80: x = 43 gives 0, 50 gives 1 and 90 gives 2.
        if (x < u + w / 2) {
            return static_cast<int>(i);
        }
        u += w + 1;
    }
    return static_cast<int>(items.size());
}

BarSlots barSlots(const std::vector<ModuleID>& visible, const ItemWidths& widths,
                  const std::optional<EditorDrag>& drag, std::optional<int> dropIndex) {
    const std::vector<ModuleID> items = rowItems(visible, drag);
    BarSlots result;
    double x = widthOf(widths, ModuleID::app) + 4;
    const auto openGap = [&](int at) {
        // An empty dropIndex equals no position, so the gap stays closed outside the drop zone.
        if (drag && dropIndex == at) {
            result.gapOpen = true;
            result.gapEdge = x;
            x += widthOf(widths, drag->id) + 1;
        }
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        openGap(static_cast<int>(i));
        result.lefts[items[i]] = x;
        x += widthOf(widths, items[i]) + 1;
    }
    openGap(static_cast<int>(items.size()));
    // Replaces the last item's spacing of 1 with an end margin of 3.
    result.rowWidth = x - 1 + 3;
    return result;
}

StageHint stageHint(const std::optional<EditorDrag>& drag, std::optional<int> dropIndex, bool anyVisible) {
    if (!drag) {
        return anyVisible ? StageHint::idle : StageHint::empty;
    }
    if (dropIndex) {
        return StageHint::releaseToPlace;
    }
    return drag->source == EditorDrag::Source::bar ? StageHint::releaseToRemove : StageHint::dropAbove;
}

std::optional<int> moveTarget(const std::vector<ModuleID>& visible, ModuleID module, int step) {
    const auto found = std::find(visible.begin(), visible.end(), module);
    if (found == visible.end()) {
        return std::nullopt;
    }
    const int position = static_cast<int>(found - visible.begin());
    // At either end this returns the module's current position, not none.
    return std::clamp(position + step, 0, static_cast<int>(visible.size()) - 1);
}

} // namespace kestrevane::stage
