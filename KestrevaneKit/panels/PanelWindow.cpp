#include "panels/PanelWindow.h"

#include "panels/PanelViewport.h"
#include "platform/X11AllDesktops.h"
#include "theme/Chrome.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrevane {

namespace {
constexpr double cornerRadius = 10;
}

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
    show();
    raise();
    activateWindow();
    if (!wasVisible) {
        x11::showOnAllDesktops(static_cast<std::uint32_t>(winId()), true);
    }
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void PanelWindow::paintEvent(QPaintEvent*) {
    // The opaque form of the panel material under the viewport's translucent panel colour.
    QPainter painter(this);
    painter.fillRect(rect(), backdrop_);
}

} // namespace kestrevane
