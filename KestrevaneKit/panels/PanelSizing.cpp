/*
 * Computes panel geometry in two stages: panelSizing settles the size and its limits, then
 * panelFrame places that size under an anchor, within the area panelScreenArea leaves below the
 * strip. resizedPanelFrame applies similar limits during a drag. Clamps run in a fixed order
 * throughout, and where two conflict the later one wins.
 */
#include "panels/PanelSizing.h"

#include "strip/StripLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// Rejects NaN, infinities, zero and negatives, so a damaged saved dimension falls back instead of
// reaching the clamps.
bool usable(double value) { return std::isfinite(value) && value > 0; }

// The app menu's width: wide enough for "Usage History…" beside its hint "Ctrl+Alt+H" (the
// keys are written out here, where a single symbol stands for each elsewhere).
constexpr double appMenuWidth = 248;
} // namespace

double panelDefaultWidth(ModuleID module) {
    switch (module) {
    case ModuleID::dash:
        return 560;
    case ModuleID::cc:
    case ModuleID::cx:
        return 352;
    case ModuleID::clk:
        return 312;
    case ModuleID::app:
        return appMenuWidth;
    default:
        return 324;
    }
}

// The app menu's minimum equals its default width, so a smaller saved width is raised back to it.
double panelMinimumWidth(ModuleID module) {
    switch (module) {
    case ModuleID::dash:
        return 400;
    case ModuleID::app:
        return appMenuWidth;
    default:
        return 300;
    }
}

bool panelShowsControls(ModuleID module) { return module != ModuleID::app; }

double panelControlsHeight(ModuleID module) { return panelShowsControls(module) ? panelControlRowHeight : 0; }

QSizeF panelAvailableArea(const std::optional<QRectF>& visibleFrame) {
    if (!visibleFrame) {
        return {1264, 708};
    }
    // A 1280 x 720 area gives 1264 x 708, the same as the fallback above.
    return {visibleFrame->width() - 16, visibleFrame->height() - 12};
}

PanelSizing panelSizing(ModuleID module, const std::optional<PanelSize>& saved,
                        const std::optional<double>& measuredHeight, QSizeF available) {
    PanelSizing sizing;
    const double maxWidth = std::max(std::min(available.width(), panelMaximumWidth), 1.0);
    // Width and height are judged separately: a saved 700 x 0 keeps the width 700 and takes its
    // height from the measurement.
    double width = saved && usable(saved->width) ? saved->width : panelDefaultWidth(module);
    width = std::max(width, panelMinimumWidth(module));
    // The screen's room is applied last and beats the module's minimum: with 380 available, the
    // dashboard's 400 becomes 380. The floor of 1 in maxWidth keeps the result positive.
    sizing.width = std::min(width, maxWidth);

    double height = panelFallbackHeight;
    if (saved && usable(saved->height)) {
        height = saved->height;
    } else if (measuredHeight && std::isfinite(*measuredHeight)) {
        height = *measuredHeight;
    }
    height = std::max(height, panelMinimumHeight);
    sizing.height = std::min(height, std::max(available.height(), 1.0));

    // The minimum is capped by the same room as the maximum, so it does not exceed it on a small
    // screen.
    sizing.minimumSize = QSizeF(std::min(available.width(), panelMinimumWidth(module)),
                                std::min(available.height(), panelMinimumHeight));
    sizing.maximumSize = QSizeF(std::min(available.width(), panelMaximumWidth), available.height());
    return sizing;
}

double panelAnchorX(ModuleID module, const StripLayout& layout, const std::vector<ModuleID>& visibleModules,
                    double stripWidth) {
    const bool shown = std::find(visibleModules.begin(), visibleModules.end(), module) != visibleModules.end();
    // A hidden module borrows the app item's position.
    const ModuleID item = (module == ModuleID::app || !shown) ? ModuleID::app : module;
    if (const auto mid = layout.midX(item)) {
        return *mid;
    }
    return stripWidth * 0.5;
}

QRectF panelScreenArea(const QRectF& available, const std::optional<QRectF>& stripFrame) {
    QRectF area = available;
    if (stripFrame && stripFrame->intersects(area)) {
        // The top moves down to the strip's bottom edge, but not past the area's own bottom, which
        // would give a negative height.
        area.setTop(std::min(stripFrame->bottom(), area.bottom()));
    }
    return area;
}

QRectF panelFrame(const QRectF& stripFrame, double anchorX, const QRectF& screenArea, QSizeF size) {
    double x = stripFrame.left() + anchorX - size.width() * 0.5;
    // The right limit comes first and the left second, so a panel too wide for the screen keeps
    // its left edge visible. For a 324 wide panel anchored at 1250 on a screen from 0 to 1280, x
    // starts at 1088 and is pulled back to 1280 - 324 - 8 = 948.
    x = std::min(x, screenArea.right() - size.width() - panelScreenMargin);
    x = std::max(x, screenArea.left() + panelScreenMargin);
    double top = stripFrame.bottom() + panelGapBelowStrip;
    top = std::min(top, screenArea.bottom() - panelScreenMargin - size.height());
    return {x, top, size.width(), size.height()};
}

QRectF resizedPanelFrame(const QRectF& startFrame, QPointF startPoint, QPointF pointer, const QRectF& screenArea,
                         QSizeF minimumSize, QSizeF maximumSize) {
    // The room is measured from the fixed top-left corner. A panel at 900 on a screen ending at
    // 1280 may grow to 372, so dragging a 324 wide one by 100 stops at 372, not 424.
    const double maxWidth =
        std::min(screenArea.right() - startFrame.left() - panelScreenMargin, maximumSize.width());
    const double maxHeight =
        std::min(screenArea.bottom() - startFrame.top() - panelScreenMargin, maximumSize.height());
    double width = std::max(startFrame.width() + (pointer.x() - startPoint.x()), minimumSize.width());
    // The maximum is applied after the minimum, so the screen's edge wins where the minimum would
    // not fit.
    width = std::min(width, maxWidth);
    double height = std::max(startFrame.height() + (pointer.y() - startPoint.y()), minimumSize.height());
    height = std::min(height, maxHeight);
    return {startFrame.left(), startFrame.top(), width, height};
}

} // namespace kestrevane
