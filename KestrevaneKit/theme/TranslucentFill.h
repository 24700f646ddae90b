#pragma once
// Painting tall translucent shapes on the painting thread alone.
//
// Qt's raster engine hands a translucent blend of about a hundred spans or more (a fill or stroke
// a hundred rows tall, a panel's tinted background) to the global thread pool in pieces, and waits
// for them. For shapes the size of a panel's parts, waking those threads and waiting costs more
// than the fill itself. These helpers paint the same pixels in pieces small enough to be blended
// where they are asked for: the straight rows of a rounded shape as plain rectangles of at most
// kRowsPerTranslucentFill rows, its rounded ends clipped to their own rows. A shape whose every row
// holds many spans (a chart's band under a noisy line) is filled with translucentBrush instead.
#include <QBrush>
#include <QRect>
#include <QRegion>

#include <functional>

class QColor;
class QImage;
class QPainter;

namespace kestrevane {

// Rows a rectangle filled in one piece may span (Qt shares out blends from 96 spans on).
inline constexpr int kRowsPerTranslucentFill = 64;

// Fills `rect`, rounded by `radius` (antialiased), with `color`: as fillPath of the rounded rect.
void fillRoundedRect(QPainter& painter, const QRect& rect, double radius, const QColor& color);

// Strokes a one-pixel line just inside `rect`, rounded by `radius`, in `color`: as drawRoundedRect
// of `rect` inset by half a pixel with radius - 0.5 and a one-pixel pen (antialiased).
void strokeRoundedRectInside(QPainter& painter, const QRect& rect, double radius, const QColor& color);

// `color` as a brush that Qt blends as a one-colour gradient: the same pixels as `color`, blended
// on the painting thread however many spans the shape has (Qt shares out the blends of a solid
// colour, not those of a gradient). For translucent shapes with many spans in every row.
QBrush translucentBrush(const QColor& color);

// Draws `image` at the origin within each rectangle of `region` in turn: the pixels of one
// drawImage clipped to the region. Under a clip of several rectangles (a repaint of the chart and
// a label beside it) Qt blends an image span by span and shares the rows out to its thread pool;
// within one rectangle it copies them here.
void drawImageInRects(QPainter& painter, const QImage& image, const QRegion& region);

// Calls `paint` once per band of `rows` rows of `area`, clipped to the band (within any clip
// already set): for small shapes with antialiased edges (a few spans each row) drawn in one go.
void paintInRowBands(QPainter& painter, const QRect& area, int rows, const std::function<void()>& paint);

} // namespace kestrevane
