/*
 * Draws each symbol from lines and curves laid out on a 16 x 16 grid. `paintEditorSymbol` first
 * moves and scales the painter so that the grid's centre falls on the centre of the caller's area,
 * then a switch adds the shape, mostly to one shared path stroked with one shared pen. Cases that
 * need another line width change that pen and hand it to the painter again. The painter's state is
 * saved at the start and restored at the end, so the caller's pen, brush and transform survive.
 */
#include "editor/EditorSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {

// Paths on a 16 x 16 design grid.
void strokeArrowHead(QPainterPath& path, QPointF tip, QPointF direction) {
    // `direction` is expected to have length 1, since it is multiplied by 3 for the length of the
    // barbs; `side` is the same vector turned a quarter. For the tip (14, 8) and direction (1, 0),
    // side is (0, 1) and the barbs start at (11, 11) and end at (11, 5).
    const QPointF side(-direction.y(), direction.x());
    path.moveTo(tip - direction * 3 + side * 3);
    path.lineTo(tip);
    path.lineTo(tip - direction * 3 - side * 3);
}

} // namespace

// Only the centre of `area` matters: its width and height do not limit the drawing, so a `size`
// larger than the area paints past its edges.
void paintEditorSymbol(QPainter& painter, const QRectF& area, EditorSymbol symbol, double size, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = size / 16.0;
    // The shift is in the caller's units and must come before the scaling. With an area of 32 x 32
    // at the origin and size 16, scale is 1 and the shift is (8, 8), which puts the grid's (8, 8)
    // at (16, 16).
    painter.translate(area.center().x() - 8 * scale, area.center().y() - 8 * scale);
    painter.scale(scale, scale);
    // The width is in grid units and grows with the symbol: 1.6 at size 16, 3.2 at size 32.
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (symbol) {
    case EditorSymbol::handDraw: {
        // A pointing hand with a motion trail.
        path.moveTo(6, 14);
        path.lineTo(4, 9);
        path.quadTo(3.5, 7.5, 5, 7.8);
        path.lineTo(6.5, 9.5);
        path.lineTo(6.5, 3);
        path.quadTo(7.5, 1.6, 8.5, 3);
        path.lineTo(8.5, 7.5);
        path.lineTo(12, 8.2);
        path.quadTo(13.5, 8.6, 13, 10.5);
        path.lineTo(12, 14);
        painter.drawPath(path);
        painter.drawLine(QPointF(1, 3), QPointF(4, 3));
        painter.drawLine(QPointF(1, 5.5), QPointF(3, 5.5));
        break;
    }
    case EditorSymbol::arrowLeftRight:
        path.moveTo(2, 8);
        path.lineTo(14, 8);
        // Each head begins with its own `moveTo`, so it can be appended to the shaft's path
        // without a joining line.
        strokeArrowHead(path, QPointF(2, 8), QPointF(-1, 0));
        strokeArrowHead(path, QPointF(14, 8), QPointF(1, 0));
        painter.drawPath(path);
        break;
    case EditorSymbol::arrowDownToLine:
        path.moveTo(8, 1.5);
        path.lineTo(8, 11);
        strokeArrowHead(path, QPointF(8, 11), QPointF(0, 1));
        // The head leaves the path's current point at the end of a barb, here (11, 8); without
        // this `moveTo` the base line would be joined to it.
        path.moveTo(2.5, 14.5);
        path.lineTo(13.5, 14.5);
        painter.drawPath(path);
        break;
    case EditorSymbol::cursorClick: {
        QPainterPath arrow;
        arrow.moveTo(6, 5);
        arrow.lineTo(6, 15);
        arrow.lineTo(8.5, 12.5);
        arrow.lineTo(10.5, 15.5);
        arrow.lineTo(12, 14.5);
        arrow.lineTo(10, 11.5);
        arrow.lineTo(13.5, 11.2);
        arrow.closeSubpath();
        painter.drawPath(arrow);
        painter.drawLine(QPointF(6, 0.8), QPointF(6, 2.5));
        painter.drawLine(QPointF(1.2, 5), QPointF(3, 5));
        painter.drawLine(QPointF(2.4, 1.6), QPointF(3.6, 2.8));
        painter.drawLine(QPointF(9.6, 1.6), QPointF(8.4, 2.8));
        break;
    }
    case EditorSymbol::controls:
        pen.setWidthF(1.3);
        // The painter keeps its own copy of the pen, so a changed width takes effect only when the
        // pen is set again.
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(1, 2, 14, 5), 2.5, 2.5);
        painter.drawRoundedRect(QRectF(1, 9, 14, 5), 2.5, 2.5);
        // The brush is set after the two tracks are drawn, which leaves them hollow and fills only
        // the knobs.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(11.5, 4.5), 1.6, 1.6);
        painter.drawEllipse(QPointF(4.5, 11.5), 1.6, 1.6);
        break;
    case EditorSymbol::handle:
        for (const double y : {4.0, 8.0, 12.0}) {
            painter.drawLine(QPointF(2, y), QPointF(14, y));
        }
        break;
    case EditorSymbol::checkmark:
        pen.setWidthF(2);
        painter.setPen(pen);
        path.moveTo(2.5, 8.5);
        path.lineTo(6.5, 12.5);
        path.lineTo(13.5, 3.5);
        painter.drawPath(path);
        break;
    case EditorSymbol::plus:
        pen.setWidthF(2);
        painter.setPen(pen);
        painter.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        painter.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        break;
    case EditorSymbol::minusCircle:
        painter.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        painter.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    case EditorSymbol::minusCircleFill:
    case EditorSymbol::checkmarkCircleFill:
    case EditorSymbol::xmarkCircleFill: {
        // The mark is cut out of the disc instead of painted over it, so whatever lies behind the
        // symbol shows through and no second colour is needed.
        QPainterPath disc;
        disc.addEllipse(QPointF(8, 8), 7, 7);
        QPainterPath mark;
        if (symbol == EditorSymbol::minusCircleFill) {
            mark.addRoundedRect(QRectF(4.2, 7, 7.6, 2), 1, 1);
        } else if (symbol == EditorSymbol::checkmarkCircleFill) {
            QPainterPath stroke;
            stroke.moveTo(4.5, 8.3);
            stroke.lineTo(7, 10.8);
            stroke.lineTo(11.5, 5.5);
            QPainterPathStroker stroker;
            stroker.setWidth(1.9);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            mark = stroker.createStroke(stroke);
        } else {
            QPainterPath stroke;
            stroke.moveTo(5.3, 5.3);
            stroke.lineTo(10.7, 10.7);
            stroke.moveTo(10.7, 5.3);
            stroke.lineTo(5.3, 10.7);
            QPainterPathStroker stroker;
            stroker.setWidth(1.8);
            stroker.setCapStyle(Qt::RoundCap);
            mark = stroker.createStroke(stroke);
        }
        // Without a pen the disc keeps its radius of 7 and the cut keeps its width; an outline
        // would widen the first and narrow the second.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(disc.subtracted(mark));
        break;
    }
    case EditorSymbol::arrowUp:
        path.moveTo(8, 14);
        path.lineTo(8, 2.5);
        strokeArrowHead(path, QPointF(8, 2.5), QPointF(0, -1));
        painter.drawPath(path);
        break;
    case EditorSymbol::lessSpace:
    case EditorSymbol::moreSpace: {
        painter.drawLine(QPointF(8, 2), QPointF(8, 14));
        const bool in = symbol == EditorSymbol::lessSpace;
        path.moveTo(1, 8);
        path.lineTo(6, 8);
        path.moveTo(10, 8);
        path.lineTo(15, 8);
        // Pointing in, the tips are at x = 6 and x = 10, next to the centre line, with barbs
        // reaching back to 3 and 13. Pointing out, the tips are at 1 and 15 with barbs at 4 and
        // 12.
        strokeArrowHead(path, in ? QPointF(6, 8) : QPointF(1, 8), QPointF(in ? 1 : -1, 0));
        strokeArrowHead(path, in ? QPointF(10, 8) : QPointF(15, 8), QPointF(in ? -1 : 1, 0));
        painter.drawPath(path);
        break;
    }
    }
    painter.restore();
}

} // namespace kestrevane
