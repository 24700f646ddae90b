/*
 * An event filter paints the flat ground: it fills each rectangle of the paint event's region,
 * then returns the base result so the view's own handler still runs and draws on top.
 */
#include "panels/PanelGround.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace kestrevane {

PanelGround::PanelGround(QWidget* view, const QColor& color) : QObject(view), view_(view), color_(color) {}

PanelGround* PanelGround::install(QWidget* view, const QColor& color) {
    auto* ground = new PanelGround(view, color);
    view->setAttribute(Qt::WA_OpaquePaintEvent);
    view->installEventFilter(ground);
    return ground;
}

bool PanelGround::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Paint) {
        // Runs inside the view's paint event, before the view's own painting.
        QPainter painter(view_);
        // Source mode overwrites the pixels instead of blending, so a translucent colour does not
        // mix with what was there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& area : static_cast<QPaintEvent*>(event)->region()) {
            painter.fillRect(area, color_);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrevane
