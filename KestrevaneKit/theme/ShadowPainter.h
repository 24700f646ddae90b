#pragma once
// Soft drop shadows drawn with QPainter (blurred copies of a shape).
#include "core/ShadowLayer.h"

#include <QMarginsF>
#include <QPainterPath>

class QPainter;

namespace kestrevane {

// Draws one blurred shadow of `shape` per layer, in list order (back to front); nothing for an
// empty list. Draw the shape itself afterwards.
void paintShadowLayers(QPainter& painter, const QPainterPath& shape, const ShadowLayers& layers);

// How far the layers reach beyond the shape on each side.
QMarginsF shadowExtent(const ShadowLayers& layers);

} // namespace kestrevane
