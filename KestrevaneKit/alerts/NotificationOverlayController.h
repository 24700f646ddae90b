#pragma once
// The window the alert cards float in: frameless, never focused, above other windows, of the
// notification type, on every desktop, out of the task bar, hanging from the top-right corner of
// the available area of the strip's screen (just below the strip), 2 px in from the right edge,
// 368 wide and at least 60 high, growing downwards with its cards. It is built on the first
// alert, shown while there are cards and hidden when the last one goes. Outside the cards the
// window is clipped away, so clicks beside them reach the windows below.
//
// On X11 the window's content cannot be kept out of screen sharing and screenshots.
#include "alerts/Notifier.h"
#include "core/Date.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kestrevane {

class AppState;
class NotificationStackView;

// Where the window hangs from.
struct OverlayAnchor {
    QRectF available;              // the available area of the strip's screen
    std::optional<QRectF> strip;   // the strip window's frame, when it is on that screen
};

// The window's frame for its content height, in screen coordinates.
QRectF overlayFrame(const OverlayAnchor& anchor, double contentHeight);

class NotificationOverlayController : public QObject, public NotificationOverlay {
    Q_OBJECT
public:
    static constexpr double windowWidth = 368;
    static constexpr double minimumHeight = 60;
    static constexpr double rightMargin = 2;

    // `now` feeds the cards' age labels (the wall clock by default).
    NotificationOverlayController(AppState& appState, Notifier& notifier, std::function<Date()> now = {},
                                  QObject* parent = nullptr);
    ~NotificationOverlayController() override;

    // Where to hang the window; the primary screen's available area when unset or empty.
    std::function<std::optional<OverlayAnchor>()> anchor;
    // Puts the native window on every desktop (before it is first mapped and once it is); the
    // application fills it with its X11 layer.
    std::function<void(QWidget& window, bool mapped)> showOnAllDesktops;

    void refresh() override;
    // Places the window; with a height, that is the content's new height first.
    void reposition(std::optional<double> contentHeight = std::nullopt);

    // The window, once made.
    QWidget* window() const { return window_.get(); }
    NotificationStackView* stack() const { return stack_; }

private:
    void makeWindow();

    QPointer<AppState> appState_;
    QPointer<Notifier> notifier_;
    std::function<Date()> now_;
    std::unique_ptr<QWidget> window_;
    NotificationStackView* stack_ = nullptr;
    double contentHeight_ = 0;
};

} // namespace kestrevane
