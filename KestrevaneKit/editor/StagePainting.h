#pragma once
// Drawing shared by the stage, the palette tiles and the drag ghost: the stage's gradient, the
// bar's colour and a module's chip (its live strip item on the bar colour over the gradient).
#include "core/ModuleID.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class QPainter;

namespace kestrevane {

class AppState;
class MetricStore;

// From the top-leading to the bottom-trailing corner of `rect`.
QLinearGradient stageGradient(const QRectF& rect, bool dark);
// Black at 0.42 when dark, white at 0.62 when light.
QColor stageBarColor(bool dark);

// The chip's size for the module: its item plus 4 left and right and 2 above and below.
QSizeF chipSize(double itemWidth);
// The module's item in its stored look on the bar colour over the gradient (radius 7).
void paintChip(QPainter& painter, const QRectF& rect, ModuleID module, const MetricStore& store,
               const AppState& state, bool dark, double gradientOpacity = 1);

} // namespace kestrevane
