#include "shell/StripWindow.h"

#include "core/Log.h"
#include "platform/X11DockWindow.h"
#include "platform/X11RootPropertyWatch.h"
#include "platform/X11WindowBackground.h"
#include "shell/ShellTexts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace kestrevane {
namespace {

// The window itself: forwards presses that reach it (outside the strip's items).
class StripWindowWidget : public QWidget {
public:
    explicit StripWindowWidget(StripWindow& owner) : owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            emit owner_.pressed();
        }
    }

private:
    StripWindow& owner_;
};

QRect physical(const QRectF& frame, qreal scale) {
    return QRect(static_cast<int>(std::lround(frame.x() * scale)), static_cast<int>(std::lround(frame.y() * scale)),
                 static_cast<int>(std::lround(frame.width() * scale)),
                 static_cast<int>(std::lround(frame.height() * scale)));
}

}  // namespace

QRectF stripWindowFrame(const QRectF& area, QSizeF size) {
    const double left = size.width() > area.width() ? area.left() : area.right() - size.width();
    return QRectF(left, area.top(), size.width(), size.height());
}

QRectF stripArea(const QRectF& screen, qreal scale, QSize root, const std::vector<x11::ClientStrut>& struts,
                 std::uint32_t ownWindow) {
    if (!(scale > 0)) {
        scale = 1;
    }
    const QRect free = x11::areaOutsideStruts(physical(screen, scale), root, struts, ownWindow);
    return QRectF(free.x() / scale, free.y() / scale, free.width() / scale, free.height() / scale);
}

StripWindow::StripWindow(QObject* parent) : QObject(parent), window_(std::make_unique<StripWindowWidget>(*this)) {
    window_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus);
    window_->setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(QString::fromUtf8(shelltexts::appName));
    // WM_WINDOW_ROLE names the window for scripts and end-to-end tests.
    window_->setWindowRole(QStringLiteral("strip"));
    window_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, &StripWindow::onScreensChanged);
    connect(app, &QGuiApplication::screenRemoved, this, &StripWindow::onScreensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &StripWindow::onScreensChanged);
    watchPrimaryScreen();
}

StripWindow::~StripWindow() = default;

void StripWindow::setContent(QWidget* content) {
    content_ = content;
    window_->layout()->addWidget(content);
    // Into a window already up, the content is shown at once rather than on the next turn of
    // the event loop, so the window's first frame has it.
    if (window_->isVisible()) {
        content->show();
    }
}

QImage StripWindow::picture() const {
    const qreal scale = window_->devicePixelRatioF();
    QImage image(QSize(qRound(window_->width() * scale), qRound(window_->height() * scale)), QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.setDevicePixelRatio(scale);
    image.fill(window_->palette().color(QPalette::Window));
    window_->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void StripWindow::setBackground(const QColor& colour) {
    // Translucent materials are drawn in their opaque form.
    QColor opaque = colour;
    opaque.setAlpha(255);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, opaque);
    window_->setPalette(palette);
}

void StripWindow::setLength(qreal width) {
    length_ = width;
    place();
}

void StripWindow::present() {
    // The native window exists before it is mapped, so the window manager sees a dock from the start.
    window_->winId();
    x11::DockWindow dock(static_cast<std::uintptr_t>(window_->winId()));
    dockAvailable_ = dock.makeDock();
    if (!dockAvailable_) {
        logLine(QString::fromUtf8(shelltexts::logDockUnavailable));
    }
    if (dockAvailable_ && !clients_) {
        clients_ = std::make_unique<X11RootPropertyWatch>();
        connect(clients_.get(), &X11RootPropertyWatch::clientListChanged, this, &StripWindow::place);
    }
    place();
    if (dockAvailable_ && !window_->isVisible()) {
        const auto id = static_cast<std::uintptr_t>(window_->winId());
        pictureIsBackground_ = x11::setBackgroundPicture(id, picture());
        if (pictureIsBackground_) {
            window_->windowHandle()->installEventFilter(this);
        }
    }
    window_->show();
    // Mapping can rewrite the state list; a dock keeps its state on every desktop. (This sends the
    // map to the server too.)
    if (dockAvailable_) {
        dock.makeDock();
    }
    // Named once it is up: the first accessible name loads the accessibility factories, which the
    // window's mapping need not wait for.
    window_->setAccessibleName(QString::fromUtf8(shelltexts::statusItemLabel));
    window_->setAccessibleDescription(QString::fromUtf8(shelltexts::statusItemHelp));
}

void StripWindow::place() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const qreal scale = screen->devicePixelRatio();
    // The available area leaves out our own reservation too; with X11 the area is worked out from
    // the other clients' reservations instead.
    QRectF area(screen->availableGeometry());
    if (dockAvailable_) {
        if (const auto struts = x11::readClientStruts()) {
            area = stripArea(QRectF(screen->geometry()), scale, struts->root, struts->struts,
                             static_cast<std::uint32_t>(window_->winId()));
        }
    }
    const qreal height = content_ != nullptr ? std::max(1, content_->sizeHint().height()) : 22;
    const QRectF frame = stripWindowFrame(area, QSizeF(length_, height));
    const QRect whole = frame.toAlignedRect();
    window_->setFixedSize(whole.size());
    window_->move(whole.topLeft());
    if (dockAvailable_) {
        // A strip cut at the screen's edge reserves only the columns it covers on the screen.
        const QRect rows = physical(frame.intersected(QRectF(screen->geometry())), scale);
        if (rows != reserved_) {
            x11::DockWindow dock(static_cast<std::uintptr_t>(window_->winId()));
            dock.reserveTop(rows);
            reserved_ = rows;
        }
    }
}

bool StripWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && pictureIsBackground_ && watched == window_->windowHandle() &&
        window_->windowHandle()->isExposed()) {
        // The server has drawn the picture as the window was mapped; later exposures (a wider
        // window among them) keep what the window shows rather than repeat an old picture.
        pictureIsBackground_ = false;
        watched->removeEventFilter(this);
        x11::clearBackground(static_cast<std::uintptr_t>(window_->winId()));
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QRectF> StripWindow::buttonWindowFrame() const {
    if (!window_->isVisible()) {
        return std::nullopt;
    }
    return QRectF(window_->geometry());
}

QScreen* StripWindow::screen() const {
    if (QWindow* handle = window_->windowHandle()) {
        return handle->screen();
    }
    return nullptr;
}

void StripWindow::watchPrimaryScreen() {
    if (watchedScreen_ != nullptr) {
        disconnect(watchedScreen_, nullptr, this, nullptr);
    }
    watchedScreen_ = QGuiApplication::primaryScreen();
    if (watchedScreen_ == nullptr) {
        return;
    }
    connect(watchedScreen_, &QScreen::geometryChanged, this, &StripWindow::onScreensChanged);
    connect(watchedScreen_, &QScreen::availableGeometryChanged, this, &StripWindow::onScreensChanged);
}

void StripWindow::onScreensChanged() {
    watchPrimaryScreen();
    place();
    emit screensChanged();
}

}  // namespace kestrevane
