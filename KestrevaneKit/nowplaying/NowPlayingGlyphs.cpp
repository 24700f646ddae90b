/*
 * Builds each glyph from points given as fractions of the target rectangle, so one set of numbers
 * serves every size. All shapes start from an empty path with the winding rule, and the polygon
 * ones add closed outlines to it.
 */
#include "nowplaying/NowPlayingGlyphs.h"

#include <QPolygonF>

#include <initializer_list>

namespace kestrevane {

namespace {

// A point given in fractions of the rectangle.
QPointF at(const QRectF& r, double fx, double fy) { return {r.x() + fx * r.width(), r.y() + fy * r.height()}; }

// Needs at least one point, because the first is repeated to close the outline.
void addPolygon(QPainterPath& path, const QRectF& r, std::initializer_list<QPointF> fractions) {
    QPolygonF polygon;
    for (const QPointF& f : fractions) {
        polygon << at(r, f.x(), f.y());
    }
    polygon << polygon.front();
    path.addPolygon(polygon);
    path.closeSubpath();
}

// Overlapping parts that run the same way stay filled; the default odd-even rule would cut holes
// where they cross.
QPainterPath winding() {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

QPainterPath playTriangle(const QRectF& rect) {
    QPainterPath path = winding();
    addPolygon(path, rect, {{0, 0}, {0, 1}, {1, 0.5}});
    return path;
}

QPainterPath skipShape(SkipDirection direction, const QRectF& rect) {
    QPainterPath path = winding();
    // Each triangle takes half the width: in a rectangle 20 wide, the second one spans 10 to 20.
    if (direction == SkipDirection::next) {
        addPolygon(path, rect, {{0.5, 0.5}, {0, 0}, {0, 1}});
        addPolygon(path, rect, {{1, 0.5}, {0.5, 0}, {0.5, 1}});
    } else {
        addPolygon(path, rect, {{0, 0.5}, {0.5, 0}, {0.5, 1}});
        addPolygon(path, rect, {{0.5, 0.5}, {1, 0}, {1, 1}});
    }
    return path;
}

QPainterPath speakerGlyph(const QRectF& rect) {
    QPainterPath path = winding();
    addPolygon(path, rect, {{0.06, 0.38}, {0.28, 0.38}, {0.60, 0.10}, {0.60, 0.90}, {0.28, 0.62}, {0.06, 0.62}});
    return path;
}

QPainterPath noteGlyph(const QRectF& rect) {
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath path = winding();
    path.addRoundedRect(QRectF(at(rect, 0.5, 0.12), QSizeF(0.085 * w, 0.66 * h)), 0.0425 * w, 0.0425 * w);
    // The flag starts at the stem's right edge, 0.5 + 0.085 = 0.585, and the head's right edge,
    // 0.165 + 0.42, meets the same line.
    path.moveTo(at(rect, 0.585, 0.12));
    path.quadTo(at(rect, 0.94, 0.14), at(rect, 0.82, 0.40));
    path.quadTo(at(rect, 0.70, 0.33), at(rect, 0.585, 0.33));
    path.closeSubpath();
    path.addEllipse(QRectF(at(rect, 0.165, 0.594), QSizeF(0.42 * w, 0.30 * h)));
    return path;
}

} // namespace kestrevane
