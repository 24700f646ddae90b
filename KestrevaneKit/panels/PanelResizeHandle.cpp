/*
 * Turns mouse events into a resize of the top-level window. A left press records the window's
 * frame and the pointer, each move computes a new frame from those two, and a left release clears
 * them. The recorded frame also marks that a drag is running. The three callbacks are called
 * without a check for empty, so replace them only with callable functions.
 */
#include "panels/PanelResizeHandle.h"

#include "panels/PanelSizing.h"
#include "panels/PanelTexts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace kestrevane {

PanelResizeHandle::PanelResizeHandle(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setFixedSize(20, 22);
    setCursor(Qt::SizeFDiagCursor);
    setToolTip(QString::fromUtf8(paneltexts::resizeHandleHelp));
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void PanelResizeHandle::beginDrag(QPointF globalPoint) {
    startFrame_ = QRectF(window()->geometry());
    startPoint_ = globalPoint;
    // Called after the start is recorded, so isDragging() is already true inside the callback.
    onBegan();
}

void PanelResizeHandle::dragTo(QPointF globalPoint) {
    // Moves that arrive without a begun drag are ignored.
    if (!startFrame_ || !startPoint_) {
        return;
    }
    QWidget* panel = window();
    const QScreen* screen = panel->screen();
    const QRectF visible = screen != nullptr ? QRectF(screen->availableGeometry()) : *startFrame_;
    // Worked out from the start frame and not from the last one, so a pointer that overshoots a
    // limit and comes back meets the edge where it left it.
    const QRectF frame = resizedPanelFrame(*startFrame_, *startPoint_, globalPoint, visible,
                                           QSizeF(panel->minimumSize()), QSizeF(panel->maximumSize()));
    // The size is rounded down so that it cannot exceed the computed limit: a width of 372.6
    // becomes 372. The callback below reports this whole-pixel size.
    const QRect shown(qRound(frame.left()), qRound(frame.top()), static_cast<int>(std::floor(frame.width())),
                      static_cast<int>(std::floor(frame.height())));
    panel->setGeometry(shown);
    onResized(QSizeF(shown.size()));
}

void PanelResizeHandle::endDrag() {
    // Read before the reset, so onEnded runs once per drag, with isDragging() already false, and a
    // stray release reports nothing.
    const bool began = startFrame_.has_value();
    startFrame_.reset();
    startPoint_.reset();
    if (began) {
        onEnded();
    }
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        beginDrag(event->globalPosition());
    }
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event) { dragTo(event->globalPosition()); }

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        endDrag();
    }
}

void PanelResizeHandle::paintEvent(QPaintEvent*) {
    // Two arrows on the diagonal: up-left and down-right.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(environment_.theme.sub, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = 4.5;
    const QPointF a = c + QPointF(-r, -r);
    const QPointF b = c + QPointF(r, r);
    painter.drawLine(a, b);
    QPainterPath heads;
    heads.moveTo(a + QPointF(0, 3));
    heads.lineTo(a);
    heads.lineTo(a + QPointF(3, 0));
    heads.moveTo(b - QPointF(0, 3));
    heads.lineTo(b);
    heads.lineTo(b - QPointF(3, 0));
    painter.drawPath(heads);
}

} // namespace kestrevane
