#include "theme/TranslucentFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// Runs `paint` clipped to `rows` (within any clip already set).
template <class Paint>
void clippedTo(QPainter& painter, const QRect& rows, Paint paint) {
    if (rows.isEmpty()) {
        return;
    }
    painter.save();
    painter.setClipRect(rows, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    paint();
    painter.restore();
}

// Runs `paint` clipped to the left and to the right half of `rows` in turn: a rounded end's rows
// hold a span for each pixel its arcs cross, too many for one blend at a large radius.
template <class Paint>
void clippedToHalves(QPainter& painter, const QRect& rows, Paint paint) {
    const int left = rows.width() / 2;
    clippedTo(painter, QRect(rows.left(), rows.top(), left, rows.height()), paint);
    clippedTo(painter, QRect(rows.left() + left, rows.top(), rows.width() - left, rows.height()), paint);
}

// Fills the columns [left, left + width) of rows [top, bottom) in pieces of at most
// kRowsPerTranslucentFill rows.
void fillRows(QPainter& painter, int left, int width, int top, int bottom, const QColor& color) {
    for (int y = top; y < bottom; y += kRowsPerTranslucentFill) {
        painter.fillRect(QRect(left, y, width, std::min(kRowsPerTranslucentFill, bottom - y)), color);
    }
}

// The rows a rounded end of `rect` takes, when the straight rows between them are at least one.
int roundedRows(const QRect& rect, double radius) {
    const int rows = static_cast<int>(std::ceil(std::max(0.0, radius)));
    return rect.height() > 2 * rows ? rows : -1;
}

} // namespace

void fillRoundedRect(QPainter& painter, const QRect& rect, double radius, const QColor& color) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), radius, radius);
    const int ends = roundedRows(rect, radius);
    if (ends < 0) {
        painter.fillPath(shape, color);
        return;
    }
    const int straightTop = rect.top() + ends;
    const int straightBottom = rect.bottom() + 1 - ends;
    clippedToHalves(painter, QRect(rect.left(), rect.top(), rect.width(), ends), [&] { painter.fillPath(shape, color); });
    fillRows(painter, rect.left(), rect.width(), straightTop, straightBottom, color);
    clippedToHalves(painter, QRect(rect.left(), straightBottom, rect.width(), ends), [&] { painter.fillPath(shape, color); });
}

void strokeRoundedRectInside(QPainter& painter, const QRect& rect, double radius, const QColor& color) {
    const auto stroke = [&] {
        painter.save();
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.restore();
    };
    const int ends = roundedRows(rect, radius);
    if (ends < 0 || rect.width() < 2) {
        stroke();
        return;
    }
    const int straightTop = rect.top() + ends;
    const int straightBottom = rect.bottom() + 1 - ends;
    clippedToHalves(painter, QRect(rect.left(), rect.top(), rect.width(), ends), stroke);
    fillRows(painter, rect.left(), 1, straightTop, straightBottom, color);
    fillRows(painter, rect.right(), 1, straightTop, straightBottom, color);
    clippedToHalves(painter, QRect(rect.left(), straightBottom, rect.width(), ends), stroke);
}

QBrush translucentBrush(const QColor& color) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 1));
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, color);
    return QBrush(gradient);
}

void drawImageInRects(QPainter& painter, const QImage& image, const QRegion& region) {
    for (const QRect& rect : region) {
        clippedTo(painter, rect, [&] { painter.drawImage(QPointF(0, 0), image); });
    }
}

void paintInRowBands(QPainter& painter, const QRect& area, int rows, const std::function<void()>& paint) {
    if (area.height() <= rows) {
        paint();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        clippedTo(painter, QRect(area.left(), top, area.width(), std::min(rows, area.bottom() - top + 1)), paint);
    }
}

} // namespace kestrevane
