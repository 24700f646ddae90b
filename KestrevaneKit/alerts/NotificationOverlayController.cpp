/*
 * Hangs the window of alert cards from the top-right corner of a screen and keeps it in place
 * while the cards, their height and the screens change. A refresh builds the window and its stack
 * on the first alert, places it, then shows and raises it, or hides it once no cards are left. The
 * stack reports its height through a callback into reposition, which asks the anchor hook for a
 * place, sets the geometry and clips the window to the cards. The last height is kept, so moves
 * caused by screen changes reuse it.
 */
#include "alerts/NotificationOverlayController.h"

#include "alerts/NotificationStackView.h"
#include "core/AlertTexts.h"
#include "core/AppState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kestrevane {

// For an area from 0,0 to 1920,1080, a strip 32 high along its top and content 40 high, the frame
// starts at x 1920 - 368 - 2 = 1550, y 32, and is 368 wide and 60 high, the minimum.
QRectF overlayFrame(const OverlayAnchor& anchor, double contentHeight) {
    QRectF area = anchor.available;
    // Below the strip where it holds the top of the area (a window manager that honours its
    // reservation has already moved the area's top below it).
    if (anchor.strip && anchor.strip->intersects(area) && anchor.strip->top() <= area.top() + 0.5) {
        area.setTop(std::max(area.top(), anchor.strip->bottom()));
    }
    const double height = std::max(contentHeight, NotificationOverlayController::minimumHeight);
    return QRectF(area.right() - NotificationOverlayController::windowWidth - NotificationOverlayController::rightMargin,
                  area.top(), NotificationOverlayController::windowWidth, height);
}

NotificationOverlayController::NotificationOverlayController(AppState& appState, Notifier& notifier,
                                                             std::function<Date()> now, QObject* parent)
    : QObject(parent), appState_(&appState), notifier_(&notifier), now_(std::move(now)) {
    // Screens added, removed or re-arranged: place the window again, once the change has settled.
    const auto later = [this] {
        QTimer::singleShot(0, this, [this] { reposition(); });
    };
    const auto watch = [this, later](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, later);
    };
    if (auto* app = qGuiApp) {
        connect(app, &QGuiApplication::screenAdded, this, [later, watch](QScreen* screen) {
            watch(screen);
            later();
        });
        connect(app, &QGuiApplication::screenRemoved, this, later);
        connect(app, &QGuiApplication::primaryScreenChanged, this, later);
        // Screens already present send no screenAdded, so they are watched from here.
        for (QScreen* screen : QGuiApplication::screens()) {
            watch(screen);
        }
    }
}

NotificationOverlayController::~NotificationOverlayController() = default;

void NotificationOverlayController::makeWindow() {
    if (window_) {
        return;
    }
    window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                     Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowTitle(QString::fromUtf8(alerttexts::overlayName));
    // WM_WINDOW_ROLE names the window for scripts and end-to-end tests.
    window_->setWindowRole(QStringLiteral("alerts"));
    window_->setAccessibleName(QString::fromUtf8(alerttexts::overlayName));
    window_->setFocusPolicy(Qt::NoFocus);
    // The window type reaches the native window only once it exists.
    window_->winId();
    window_->setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    // The stack can report a height from inside its own constructor, when window_ is set but
    // stack_ is still null; reposition allows for that.
    QPointer<NotificationOverlayController> self(this);
    stack_ = new NotificationStackView(
        *appState_, notifier_,
        [self](int height) {
            if (self) {
                self->reposition(height);
            }
        },
        now_, window_.get());
    contentHeight_ = stack_->contentHeight();
}

void NotificationOverlayController::refresh() {
    if (!appState_) {
        return;
    }
    if (appState_->notifications().empty()) {
        if (window_) {
            window_->hide();
        }
        return;
    }
    makeWindow();
    // Read before showing: a window that is already up is only placed and raised, without running
    // the desktop hook again.
    const bool wasVisible = window_->isVisible();
    reposition();
    if (!wasVisible) {
        if (showOnAllDesktops) {
            showOnAllDesktops(*window_, false);
        }
        window_->show();
        if (showOnAllDesktops) {
            showOnAllDesktops(*window_, true);
        }
    }
    window_->raise();
}

void NotificationOverlayController::reposition(std::optional<double> contentHeight) {
    if (contentHeight) {
        contentHeight_ = *contentHeight;
    }
    if (!window_) {
        return;
    }
    std::optional<OverlayAnchor> where = anchor ? anchor() : std::nullopt;
    if (!where) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return;
        }
        where = OverlayAnchor{QRectF(screen->availableGeometry()), std::nullopt};
    }
    // Rounds outwards to whole pixels, so a fractional frame never loses an edge.
    const QRect frame = overlayFrame(*where, contentHeight_).toAlignedRect();
    window_->setGeometry(frame);
    if (stack_ != nullptr) {
        // The region is in the stack's coordinates and fits as the window's mask only while the
        // stack sits at the window's origin.
        stack_->move(0, 0);
        const QRegion cards = stack_->cardsRegion();
        if (!cards.isEmpty()) {
            window_->setMask(cards);
        }
    }
}

} // namespace kestrevane
