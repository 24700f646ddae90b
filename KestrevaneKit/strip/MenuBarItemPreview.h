#pragma once
// One strip item drawn for the menu-bar editor: the same content as in the strip, at the item's
// own width and 22 high, centred in the given area, without chrome or actions.
#include "core/MenuBarChartStyle.h"
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"

#include <QRectF>

#include <optional>

class QPainter;

namespace kestrevane {

class AppState;
class MetricStore;

namespace MenuBarItemPreview {

// The item's width; a missing mode is the module's stored one.
double itemWidth(ModuleID module, const MetricStore& store, const AppState& appState,
                 std::optional<MenuBarDisplayMode> mode = std::nullopt);

// Draws the item centred in `area`; missing mode and style are the module's stored ones.
void paint(QPainter& painter, const QRectF& area, ModuleID module, const MetricStore& store, const AppState& appState,
           std::optional<MenuBarDisplayMode> mode = std::nullopt,
           std::optional<MenuBarChartStyle> chartStyle = std::nullopt, bool reduceMotion = false,
           double animationSeconds = 0);

} // namespace MenuBarItemPreview

} // namespace kestrevane
