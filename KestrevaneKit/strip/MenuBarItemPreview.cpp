/*
 * Draws a single strip item from the same model builder and painter that the strip uses, keeping
 * no state between calls.
 */
#include "strip/MenuBarItemPreview.h"

#include "strip/StripItemModel.h"
#include "strip/StripItemPainter.h"
#include "strip/StripMetrics.h"
#include "strip/StripWidth.h"

#include <QPaintDevice>
#include <QPainter>

namespace kestrevane::MenuBarItemPreview {

double itemWidth(ModuleID module, const MetricStore& store, const AppState& appState,
                 std::optional<MenuBarDisplayMode> mode) {
    return menuBarItemWidth(module, store, appState, mode);
}

void paint(QPainter& painter, const QRectF& area, ModuleID module, const MetricStore& store, const AppState& appState,
           std::optional<MenuBarDisplayMode> mode, std::optional<MenuBarChartStyle> chartStyle, bool reduceMotion,
           double animationSeconds) {
    const StripItemModel model = makeStripItemModel(module, store, appState, mode, chartStyle);
    StripPaintContext context;
    // A painter without a device is given a scale of 1.
    context.scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    context.reduceMotion = reduceMotion;
    context.seconds = animationSeconds;
    context.chrome = false;
    // The item keeps its own width even when the area is narrower: 100 wide in an area from 0 to
    // 60 starts at 30 − 50 = −20.
    const QRectF item(area.center().x() - model.width / 2, area.center().y() - stripmetrics::height / 2, model.width,
                      stripmetrics::height);
    paintStripItem(painter, item, model, context);
}

} // namespace kestrevane::MenuBarItemPreview
