#pragma once
// Turns an alert into what the user sees: a card in the overlay (at most 4, oldest first), an
// entry of the recent-alerts log (at most 12, newest first), a timer that dismisses the card
// after 7.5 s (paused while the pointer is over it, 4 s once it leaves), and the routing of a
// click to the module's panel (on the AI costs tab for budget alerts). Alerts stay in the
// application: the desktop's notification service is never used. Main thread only.
//
// The timers run through the `Timers` the application gives it (its delayed calls), so tests
// drive them with a fake clock. They measure monotonic time, which does not count time asleep:
// a card shown before a suspend may stay that much longer.
#include "alerts/AlertLink.h"
#include "core/Date.h"
#include "core/ModuleID.h"
#include "core/VNotification.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>

namespace kestrevane {

class AppState;

// What the notifier asks of the overlay window.
class NotificationOverlay {
public:
    virtual ~NotificationOverlay() = default;
    // Shows the window while there are cards, hides it when there are none.
    virtual void refresh() = 0;
};

class Notifier : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maxCards = 4;
    static constexpr std::size_t maxLogEntries = 12;
    static constexpr double dismissAfter = 7.5;
    static constexpr double dismissAfterHover = 4.0;

    // One-shot delayed calls on the main thread: `after` returns a handle that `cancel` drops.
    struct Timers {
        std::function<std::uint64_t(double seconds, std::function<void()> work)> after;
        std::function<void(std::uint64_t handle)> cancel;
    };

    Notifier(AppState& appState, Timers timers, QObject* parent = nullptr);
    ~Notifier() override;

    // The overlay to refresh on every change (none until the application sets it).
    void setOverlay(NotificationOverlay* overlay) { overlay_ = overlay; }
    // Opens a module's panel; does nothing until the application sets it.
    std::function<void(ModuleID)> onOpenModule = [](ModuleID) {};

    // Shows and logs an alert.
    void post(ModuleID module, const QString& title, const QString& body, Date date, AlertLink link);
    // Removes the card (and its pending timer).
    void dismiss(const QUuid& id);
    // (Re)starts the card's automatic dismissal.
    void scheduleDismissal(const QUuid& id, double seconds);
    // The pointer is over the card: no automatic dismissal until it leaves.
    void pauseDismissal(const QUuid& id);
    // The pointer has left the card: dismissal in 4 s, if the card is still shown.
    void resumeDismissal(const QUuid& id);
    // A click on the card: dismisses it and opens its module's panel (on the costs tab).
    void openAlert(const VNotification& notification);

    // Whether the card has a pending dismissal.
    bool hasPendingDismissal(const QUuid& id) const { return dismissalTasks_.count(id) != 0; }

private:
    void refreshOverlay();

    QPointer<AppState> appState_;
    Timers timers_;
    NotificationOverlay* overlay_ = nullptr;
    std::map<QUuid, std::uint64_t> dismissalTasks_;
};

} // namespace kestrevane
