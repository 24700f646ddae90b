#pragma once
// The Now Playing glyphs as outlines for a rectangle: play triangle, double skip triangles,
// speaker and note. Filled with the non-zero winding rule.
#include <QPainterPath>
#include <QRectF>

namespace kestrevane {

enum class SkipDirection { prev, next };

QPainterPath playTriangle(const QRectF& rect);
QPainterPath skipShape(SkipDirection direction, const QRectF& rect);
QPainterPath speakerGlyph(const QRectF& rect);
QPainterPath noteGlyph(const QRectF& rect);

} // namespace kestrevane
