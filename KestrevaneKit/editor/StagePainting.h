#pragma once
// Drawing shared by the editor's views: the stage's gradient, the bar's colour, a module's chip
// (its live strip item on the bar colour over the gradient), the framed cells of the options, the
// colours of plain labels and the pixel ratio kept pictures are drawn at.
#include "core/ModuleID.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class QPainter;
class QPen;
class QWidget;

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

// A cell: `bounds` filled as a rounded rectangle of `radius`, stroked inside its edge with `border`.
void paintCell(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill, const QPen& border);
// The device pixels per point of what the painter draws on: the image or window it finally lands
// in (a widget rendered into an image of another pixel ratio paints through its own).
double targetPixelRatio(const QPainter& painter);
// Sets the colour a label's or button's text is drawn in.
void setInk(QWidget* widget, const QColor& color);

} // namespace kestrevane
