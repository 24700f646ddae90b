#include "shell/KestrevaneWindowController.h"

#include "core/MemoryRelease.h"
#include "shell/AppActions.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowHostView.h"
#include "shell/WindowPlacement.h"
#include "theme/KeepsViewState.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

QSize wholeSize(QSizeF size) {
    return {static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height()))};
}

// Far beyond any screen yet small enough that Qt's integer rectangle arithmetic never overflows;
// the placement clamp brings such an origin onto a screen when the window is shown.
constexpr double kFarthestOrigin = 1'000'000.0;

QPoint wholePoint(QPointF point) {
    const auto whole = [](double value) {
        return static_cast<int>(std::lround(std::clamp(value, -kFarthestOrigin, kFarthestOrigin)));
    };
    return {whole(point.x()), whole(point.y())};
}

}  // namespace

KestrevaneUtilityWindow::KestrevaneUtilityWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void KestrevaneUtilityWindow::closeEvent(QCloseEvent* event) {
    // Closing orders the window out through its controller; the same window comes back on the next show.
    event->ignore();
    emit closeRequested();
}

void KestrevaneUtilityWindow::keyPressEvent(QKeyEvent* event) {
    // While a window of ours is active the application-wide Close Window takes these keys first.
    // They reach the window itself only when they were sent to it while none of ours was active.
    // Escape reaches it once no control on its way took it (an open menu, an item's options).
    const bool escape = event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                        !event->isAutoRepeat();
    if (escape || QKeySequence(event->keyCombination()) == AppActions::closeKeys()) {
        event->accept();
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KestrevaneUtilityWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved(QPointF(pos()));
}

KestrevaneWindowController::KestrevaneWindowController(AppState& state, QSizeF size, QString title,
                                                       BodyBuilder bodyBuilder,
                                                       std::function<std::optional<QPointF>()> getPos,
                                                       std::function<void(QPointF)> setPos, QObject* parent)
    : QObject(parent), state_(state), size_(size), title_(std::move(title)), bodyBuilder_(std::move(bodyBuilder)),
      getPos_(std::move(getPos)), setPos_(std::move(setPos)), screenFrames_(&desktopScreenFrames),
      holdReader_(&x11::readWindowHold) {
    releaseTimer_.setSingleShot(true);
    // Windows left in turn are judged in that order (a coarse timer of this length may run up to
    // three quarters of a second early or late).
    releaseTimer_.setTimerType(Qt::PreciseTimer);
    releaseTimer_.setInterval(kReleaseDelay);
    connect(&releaseTimer_, &QTimer::timeout, this, &KestrevaneWindowController::releaseWindow);
}

KestrevaneWindowController::~KestrevaneWindowController() {
    watchedWindow_ = nullptr;
    watchedHandle_ = nullptr;
    delete window_;
}

std::vector<QRectF> KestrevaneWindowController::desktopScreenFrames() {
    std::vector<QRectF> frames;
    for (QScreen* screen : QGuiApplication::screens()) {
        frames.emplace_back(screen->availableGeometry());
    }
    return frames;
}

void KestrevaneWindowController::makeWindow() {
    if (window_ != nullptr) {
        return;
    }
    keepFreedMemory_.emplace();  // until the window is freed
    auto* window = new KestrevaneUtilityWindow;
    window->setWindowTitle(title_);
    window->setObjectName(QStringLiteral("KestrevaneUtilityWindow"));
    window->setWindowRole(role_);
    window->setMinimumSize(wholeSize(size_));
    window->resize(wholeSize(size_));
    QWidget* content = bodyBuilder_ ? bodyBuilder_() : nullptr;
    if (auto* keeper = dynamic_cast<KeepsViewState*>(content); keeper != nullptr && keptState_.has_value()) {
        keeper->restoreViewState(keptState_);
    }
    keptState_.reset();
    host_ = new WindowHostView(environmentOf(state_), title_, wholeSize(size_), [this] { close(); }, content, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);
    followEnvironment(state_, host_, [host = host_](const ViewEnvironment& environment) {
        host->setEnvironment(environment);
    });
    if (windowSetup_) {
        windowSetup_(window);
    }

    if (const std::optional<QPointF> saved = getPos_ ? getPos_() : std::nullopt) {
        // A saved origin that is not finite is placed by the clamp when the window is shown.
        if (std::isfinite(saved->x()) && std::isfinite(saved->y())) {
            window->move(wholePoint(*saved));
        }
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    // However the window is hidden (by this controller or not), it is freed after a while.
    window->installEventFilter(this);
    watchedWindow_ = window;
    connect(window, &KestrevaneUtilityWindow::closeRequested, this, &KestrevaneWindowController::close);
    connect(window, &KestrevaneUtilityWindow::moved, this, [this](QPointF origin) {
        if (window_ != nullptr && setPos_) {
            setPos_(origin);
        }
    });
    window_ = window;
}

void KestrevaneWindowController::show() {
    makeWindow();
    if (window_ == nullptr) {
        return;
    }
    const std::vector<QRectF> screens = screenFrames_ ? screenFrames_() : std::vector<QRectF>{};
    const WindowFit fit = fitWindow(screens, QRectF(QPointF(window_->pos()), QSizeF(window_->size())), size_);
    window_->setMinimumSize(wholeSize(fit.minimumSize));
    window_->resize(wholeSize(fit.size));
    window_->move(wholePoint(fit.origin));
    // A minimised window comes back: showing it alone would leave it iconified.
    if (window_->isMinimized()) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    } else if (const QWindow* handle = window_->windowHandle();
               window_->isVisible() && handle != nullptr && !handle->isExposed()) {
        // Shown for Qt but off the screen: another client unmapped it, and showing it again would
        // do nothing. Hidden first, it is mapped anew.
        window_->hide();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Another client's unmap reaches Qt only as the window's loss of exposure: watched on its handle.
    if (QWindow* handle = window_->windowHandle(); handle != nullptr && handle != watchedHandle_.data()) {
        handle->installEventFilter(this);
        watchedHandle_ = handle;
    }
}

void KestrevaneWindowController::close() {
    if (window_ != nullptr) {
        window_->hide();
    }
}

bool KestrevaneWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Compared by address only: the window may be part way through its destruction.
    if (watched == watchedWindow_) {
        if (event->type() == QEvent::Hide) {
            releaseTimer_.start();
        } else if (event->type() == QEvent::Show) {
            releaseTimer_.stop();
        }
    } else if (watched == watchedHandle_.data() && event->type() == QEvent::Expose && window_ != nullptr &&
               window_->isVisible()) {
        // Qt marks the window unexposed before it hands on the event. Unexposed while Qt counts it
        // shown, and no longer shown by the server: another client withdrew it, or the window manager
        // took it off the screen (another workspace, minimised). Which of the two is judged when the
        // delay is over: a window manager learns of a withdrawal only after the server has unmapped it.
        const auto* handle = static_cast<const QWindow*>(watched);
        if (handle->isExposed()) {
            releaseTimer_.stop();
        } else if (!isOnScreen()) {
            releaseTimer_.start();
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<x11::WindowHold> KestrevaneWindowController::hold() const {
    if (!holdReader_ || window_ == nullptr || !window_->testAttribute(Qt::WA_WState_Created)) {
        return std::nullopt;
    }
    return holdReader_(static_cast<std::uint32_t>(window_->winId()));
}

bool KestrevaneWindowController::isOnScreen() const {
    if (window_ == nullptr || !window_->isVisible()) {
        return false;
    }
    if (window_->isMinimized()) {
        return true;
    }
    const std::optional<x11::WindowHold> server = hold();
    return !server || server->viewable;
}

bool KestrevaneWindowController::isHeld() const {
    if (window_ == nullptr || !window_->isVisible()) {
        return false;
    }
    if (window_->isMinimized()) {
        return true;
    }
    const std::optional<x11::WindowHold> server = hold();
    return !server || x11::isHeld(*server);
}

void KestrevaneWindowController::releaseWindow() {
    releaseTimer_.stop();
    // Shown for Qt but withdrawn by another client counts as hidden; a window the window manager
    // holds off the screen (another workspace, minimised) stays the user's.
    if (window_ == nullptr || isHeld()) {
        return;
    }
    if (auto* keeper = dynamic_cast<KeepsViewState*>(host_ != nullptr ? host_->content() : nullptr)) {
        keptState_ = keeper->keptViewState();
    }
    window_->removeEventFilter(this);
    if (watchedHandle_ != nullptr) {
        watchedHandle_->removeEventFilter(this);
    }
    watchedWindow_ = nullptr;
    watchedHandle_ = nullptr;
    delete window_;  // the host and the content with it
    host_ = nullptr;
    // What the window left free goes back to the kernel, on a thread of its own: a trim walks
    // the whole heap and would hold the strip and any open panel for tens of milliseconds.
    keepFreedMemory_.reset();
    returnFreeMemoryInBackground();
}

}  // namespace kestrevane
