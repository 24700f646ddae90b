#include "panels/PanelWindow.h"

#include "panels/PanelViewport.h"
#include "platform/X11AllDesktops.h"
#include "platform/X11MapState.h"
#include "theme/Chrome.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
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
    // Shown now, not a turn of the event loop later as a layout shows what it is given in a shown
    // window: a key already waiting behind the one that switched the panel (Tab right after Right)
    // then finds the new panel's controls to move to.
    viewport_->show();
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

void PanelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        exposedSinceShow_ = false; // until the window system reports it on the screen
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
    // one such event, possibly after the next show. Any other unexposure counts only once the window
    // has been on the screen since it was last shown: one that arrives while the window being shown
    // is not yet viewable belongs to an earlier showing (a panel pressed right after another closed
    // was once shown and at once closed by it). Qt can also report the window unexposed while the
    // server shows it (seen as the panel is shown again for another item), so such an event means
    // someone else took the window off the screen only when the server no longer shows it.
    if (event->type() == QEvent::Expose && watched == watchedWindow_) {
        if (watchedWindow_->isExposed()) {
            exposedSinceShow_ = exposedSinceShow_ || isVisible();
        } else if (ownUnmaps_ > 0) {
            --ownUnmaps_;
        } else if (isVisible() && exposedSinceShow_ && x11::isViewable(static_cast<std::uint32_t>(winId())) != true) {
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
