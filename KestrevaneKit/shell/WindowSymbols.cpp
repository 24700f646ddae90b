/*
 * Draws small symbols from vector shapes, so they scale to the size asked for. paintWindowSymbol()
 * turns that size into a square box centred in the area, and the function for the chosen symbol
 * lays out its shape in fractions of the box. SymbolView is a fixed-size widget that passes its
 * own rectangle, size and colour to it.
 */
#include "shell/WindowSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {

void paintCalendar(QPainter& painter, const QRectF& box, const QColor& color) {
    const double w = box.width();
    const double line = w * 0.09;
    QPainterPath body;
    // A pen straddles its path, so the outline is inset by half a line; the extra 0.06 w at the
    // top lets the rings stick out above the body. At w = 100 the line is 9 wide and the path
    // starts 10.5 below the top of the box.
    body.addRoundedRect(box.adjusted(line / 2, line / 2 + w * 0.06, -line / 2, -line / 2), w * 0.16, w * 0.16);
    painter.setPen(QPen(color, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);
    // The header band and the two rings.
    const QRectF band(box.left() + line / 2, box.top() + w * 0.06 + line / 2, box.width() - line,
                      box.height() * 0.22);
    QPainterPath header;
    header.addRoundedRect(band, w * 0.14, w * 0.14);
    painter.fillPath(header, color);
    painter.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(box.left() + w * 0.3, box.top()), QPointF(box.left() + w * 0.3, box.top() + w * 0.16));
    painter.drawLine(QPointF(box.left() + w * 0.7, box.top()), QPointF(box.left() + w * 0.7, box.top() + w * 0.16));
    // Day dots.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double dot = w * 0.1;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The columns are centred at 0.3, 0.5 and 0.7 of the width and the rows at 0.55 and
            // 0.75 of the height, below the header band.
            const QPointF centre(box.left() + w * (0.3 + 0.2 * column), box.top() + box.height() * (0.55 + 0.2 * row));
            painter.drawEllipse(centre, dot / 2, dot / 2);
        }
    }
}

void paintMusicNote(QPainter& painter, const QRectF& box, const QColor& color) {
    const double w = box.width();
    const double h = box.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF head(box.left() + w * 0.32, box.top() + h * 0.78);
    painter.drawEllipse(head, w * 0.2, h * 0.15);
    // Places the stem over the right side of the head: it spans 0.45 to 0.54 of the width while
    // the head ends at 0.52, so the two overlap and read as one shape.
    const double stemX = head.x() + w * 0.17;
    QPainterPath flag;
    flag.moveTo(stemX - w * 0.04, box.top() + h * 0.78);
    flag.lineTo(stemX - w * 0.04, box.top() + h * 0.12);
    flag.lineTo(box.right() - w * 0.08, box.top());
    flag.lineTo(box.right() - w * 0.08, box.top() + h * 0.22);
    flag.lineTo(stemX + w * 0.05, box.top() + h * 0.32);
    flag.lineTo(stemX + w * 0.05, box.top() + h * 0.78);
    flag.closeSubpath();
    painter.drawPath(flag);
}

void paintCheckCircle(QPainter& painter, const QRectF& box, const QColor& color) {
    QPainterPath disc;
    disc.addEllipse(box);
    QPainterPath tick;
    const double w = box.width();
    tick.moveTo(box.left() + w * 0.28, box.top() + w * 0.52);
    tick.lineTo(box.left() + w * 0.44, box.top() + w * 0.67);
    tick.lineTo(box.left() + w * 0.72, box.top() + w * 0.36);
    // The tick is an open line with no area to subtract; the stroker first turns it into a closed
    // outline 0.09 w thick.
    QPainterPathStroker stroker;
    stroker.setWidth(w * 0.09);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The tick is cut out of the disc, as the filled symbol shows it.
    painter.fillPath(disc.subtracted(stroker.createStroke(tick)), color);
}

}  // namespace

void paintWindowSymbol(QPainter& painter, WindowSymbol symbol, const QRectF& area, double size, const QColor& color) {
    // The symbol functions change the pen and brush without putting them back, so the caller's
    // painter state is kept here.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The check circle gets a box 5 % larger: a size of 20 gives 21, against 20 for the others.
    const double extent = symbol == WindowSymbol::checkmarkCircleFill ? size * 1.05 : size * 1.0;
    const QRectF box(area.center().x() - extent / 2, area.center().y() - extent / 2, extent, extent);
    switch (symbol) {
    case WindowSymbol::calendar: paintCalendar(painter, box, color); break;
    case WindowSymbol::musicNote: paintMusicNote(painter, box, color); break;
    case WindowSymbol::checkmarkCircleFill: paintCheckCircle(painter, box, color); break;
    }
    painter.restore();
}

SymbolView::SymbolView(WindowSymbol symbol, double size, QSize frame, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), frame_(frame) {
    setFixedSize(frame);
}

void SymbolView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowSymbol(painter, symbol_, QRectF(rect()), size_, color_);
}

}  // namespace kestrevane
