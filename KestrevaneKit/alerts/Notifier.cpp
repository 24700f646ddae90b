/*
 * Turns alerts into cards and log entries in the AppState and removes the cards again after a
 * delay. post adds the card, refreshes the overlay and starts a timer whose callback ends in
 * dismiss. dismissalTasks_ maps a card's id to its pending timer, at most one per card, and
 * pausing, resuming and dismissing all go through it.
 */
#include "alerts/Notifier.h"

#include "core/AlertLogEntry.h"
#include "core/AppState.h"

#include <algorithm>

namespace kestrevane {

Notifier::Notifier(AppState& appState, Timers timers, QObject* parent)
    : QObject(parent), appState_(&appState), timers_(std::move(timers)) {}

// Cancels the timers still pending; their callbacks also hold a guarded pointer to this object.
Notifier::~Notifier() {
    for (const auto& [id, handle] : dismissalTasks_) {
        if (timers_.cancel) {
            timers_.cancel(handle);
        }
    }
}

void Notifier::post(ModuleID module, const QString& title, const QString& body, Date date, AlertLink link) {
    if (!appState_) {
        return;
    }
    const bool opensCosts = link.opensCosts();
    const VNotification card{QUuid::createUuid(), module, title, body, date, opensCosts};
    // New cards go to the end and the excess is dropped from the front, so the oldest leave first.
    // A dropped card's timer still runs, but dismiss then finds no card to remove.
    appState_->modifyNotifications([&card](std::vector<VNotification>& cards) {
        cards.push_back(card);
        if (cards.size() > maxCards) {
            cards.erase(cards.begin(), cards.end() - static_cast<std::ptrdiff_t>(maxCards));
        }
    });
    const AlertLogEntry entry{QUuid::createUuid(), module, title, date, link.historyMetric(module), opensCosts};
    // The log is newest first. One entry is added per call, so removing one from the back is
    // enough.
    appState_->modifyAlertLog([&entry](std::vector<AlertLogEntry>& log) {
        log.insert(log.begin(), entry);
        if (log.size() > maxLogEntries) {
            log.pop_back();
        }
    });
    refreshOverlay();
    scheduleDismissal(card.id, dismissAfter);
}

// Stops the timer first, and changes the list only if the card is still in it.
void Notifier::dismiss(const QUuid& id) {
    pauseDismissal(id);
    if (appState_) {
        const auto& cards = appState_->notifications();
        if (std::any_of(cards.begin(), cards.end(), [&id](const VNotification& card) { return card.id == id; })) {
            appState_->modifyNotifications([&id](std::vector<VNotification>& list) {
                std::erase_if(list, [&id](const VNotification& card) { return card.id == id; });
            });
        }
    }
    refreshOverlay();
}

void Notifier::scheduleDismissal(const QUuid& id, double seconds) {
    pauseDismissal(id);
    if (!timers_.after) {
        return;
    }
    QPointer<Notifier> self(this);
    dismissalTasks_[id] = timers_.after(seconds, [self, id] {
        if (!self) {
            return;
        }
        // The fired timer is forgotten first, so dismiss does not try to cancel it.
        self->dismissalTasks_.erase(id);
        self->dismiss(id);
    });
}

void Notifier::pauseDismissal(const QUuid& id) {
    auto found = dismissalTasks_.find(id);
    if (found == dismissalTasks_.end()) {
        return;
    }
    // The handle is copied out because erasing invalidates the iterator.
    const std::uint64_t handle = found->second;
    dismissalTasks_.erase(found);
    if (timers_.cancel) {
        timers_.cancel(handle);
    }
}

// Starts a fresh dismissAfterHover delay instead of the time that was left, and only for a card
// still listed.
void Notifier::resumeDismissal(const QUuid& id) {
    if (!appState_) {
        return;
    }
    const auto& cards = appState_->notifications();
    if (std::any_of(cards.begin(), cards.end(), [&id](const VNotification& card) { return card.id == id; })) {
        scheduleDismissal(id, dismissAfterHover);
    }
}

void Notifier::openAlert(const VNotification& notification) {
    dismiss(notification.id);
    // The tab is set before the module is opened.
    if (notification.opensCosts && appState_ && appState_->aiTab() != AITab::costs) {
        appState_->setAiTab(AITab::costs);
    }
    if (onOpenModule) {
        onOpenModule(notification.module);
    }
}

void Notifier::refreshOverlay() {
    if (overlay_ != nullptr) {
        overlay_->refresh();
    }
}

} // namespace kestrevane
