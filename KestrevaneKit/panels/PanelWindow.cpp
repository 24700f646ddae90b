#include "panels/PanelWindow.h"

#include "panels/PanelViewport.h"
#include "platform/X11AllDesktops.h"
#include "platform/X11MapState.h"
#include "theme/Chrome.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdint>

namespace kestrevane {

PanelWindow::PanelWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("KestrevanePanel"));
    setWindowTitle(QStringLiteral("Kestrevane"));
    setWindowRole(QStringLiteral("panel"));
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void PanelWindow::setViewport(PanelViewport* viewport, const ViewEnvironment& environment) {
    if (viewport_ != nullptr) {
        layout()->removeWidget(viewport_);
        delete viewport_;
    }
    viewport_ = viewport;
    backdrop_ = chromeBackground(environment.theme);
    layout()->addWidget(viewport_);
    update();
}

void PanelWindow::present() {
    const bool wasVisible = isVisible();
    if (!wasVisible) {
        // Before the window is mapped: the window manager reads the desktop when it manages it.
        x11::showOnAllDesktops(static_cast<std::uint32_t>(winId()), false);
    }
    if (isMinimized()) {
        // Iconified by the window manager: the controller closed it, the next opening is a plain one.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
    if (!wasVisible) {
        x11::showOnAllDesktops(static_cast<std::uint32_t>(winId()), true);
    }
    if (QWindow* window = windowHandle(); window != nullptr && window != watchedWindow_) {
        window->installEventFilter(this);
        watchedWindow_ = window;
    }
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit dismissedOutside();
}

void PanelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isVisible() && isMinimized()) {
        emit dismissedOutside();
    }
}

void PanelWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        ++ownUnmaps_; // the window system reports it a moment later
    }
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt marks the window unexposed before it hands on the event. Every hide of ours comes back as
    // one such event, possibly after the next show. Qt can also report the window unexposed while the
    // server shows it (seen as the panel is shown again for another item), so any other such event
    // means someone else took the window off the screen only when the server no longer shows it.
    if (event->type() == QEvent::Expose && watched == watchedWindow_ && !watchedWindow_->isExposed()) {
        if (ownUnmaps_ > 0) {
            --ownUnmaps_;
        } else if (isVisible() && x11::isViewable(static_cast<std::uint32_t>(winId())) != true) {
            emit dismissedOutside();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), panelCornerRadius, panelCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void PanelWindow::paintEvent(QPaintEvent*) {
    // The opaque form of the panel material under the viewport's translucent panel colour.
    QPainter painter(this);
    painter.fillRect(rect(), backdrop_);
}

} // namespace kestrevane
