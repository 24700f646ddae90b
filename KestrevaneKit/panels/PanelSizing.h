#pragma once
// The rules that size a dropdown panel and place it under its strip item, and the corner
// handle's resize rule. Pure functions in Qt's screen coordinates (origin top-left, y down,
// logical pixels).
#include "core/ModuleID.h"
#include "core/Prefs.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace kestrevane {

class StripLayout;

inline constexpr double panelMaximumWidth = 800;
inline constexpr double panelMinimumHeight = 120;
// The height used until the content has been measured.
inline constexpr double panelFallbackHeight = 400;
// The viewport's control row under the content.
inline constexpr double panelControlRowHeight = 26;
// Gap between the strip and the top of the panel, and the margin kept from the screen's edges.
inline constexpr double panelGapBelowStrip = 6;
inline constexpr double panelScreenMargin = 8;

double panelDefaultWidth(ModuleID module);
double panelMinimumWidth(ModuleID module);
// What the viewport adds under the measured content: the control row, none for the app menu.
double panelControlsHeight(ModuleID module);
bool panelShowsControls(ModuleID module);

// The room a panel may take on a screen whose available area is `visibleFrame`: its size less
// 16 across and 12 down; 1264 x 708 without a screen.
QSizeF panelAvailableArea(const std::optional<QRectF>& visibleFrame);

struct PanelSizing {
    double width = 0;
    double height = 0;
    QSizeF minimumSize;
    QSizeF maximumSize;

    friend bool operator==(const PanelSizing&, const PanelSizing&) = default;
};

// The panel's size from the saved size (a dimension that is not a positive finite number is
// ignored), the measured content height and the available area. Out-of-range sizes are clamped.
PanelSizing panelSizing(ModuleID module, const std::optional<PanelSize>& saved,
                        const std::optional<double>& measuredHeight, QSizeF available);

// Horizontal centre of the module's item in strip coordinates: the app item's for `app` and for a
// module the strip doesn't show; half the strip's width when the layout has no frame.
double panelAnchorX(ModuleID module, const StripLayout& layout, const std::vector<ModuleID>& visibleModules,
                    double stripWidth);

// The screen area a panel may use: the screen's available area below the strip. Without a window
// manager that honours the strip's reservation the available area is the whole screen, strip
// included.
QRectF panelScreenArea(const QRectF& available, const std::optional<QRectF>& stripFrame);

// The panel's frame: centred under the anchor, `panelGapBelowStrip` under the strip, kept 8 inside
// the screen's available area on the right, then the left, and at the bottom.
QRectF panelFrame(const QRectF& stripFrame, double anchorX, const QRectF& screenArea, QSizeF size);

// The frame while the corner handle is dragged from `startPoint` to `pointer` (global
// coordinates): the top-left corner stays, the size follows the pointer within the limits and
// 8 inside the right and bottom edges of the available area.
QRectF resizedPanelFrame(const QRectF& startFrame, QPointF startPoint, QPointF pointer, const QRectF& screenArea,
                         QSizeF minimumSize, QSizeF maximumSize);

} // namespace kestrevane
