#pragma once
// Folds the store's change signals of one event-loop turn into one refresh of a panel: the first
// request schedules the refresh for the next turn, the others ride along. A panel nobody sees (its
// window hidden, the panel closed) does no work on a request: it is only marked out of date, and
// catchUp refreshes it once, before it is measured or as it is shown again.
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kestrevane {

class CoalescedRefresh {
public:
    // `refresh` runs on `owner`'s thread, never after `owner` is gone.
    CoalescedRefresh(QWidget* owner, std::function<void()> refresh) : owner_(owner), refresh_(std::move(refresh)) {}

    void schedule() {
        if (!owner_->isVisible()) {
            outOfDate_ = true;
            return;
        }
        if (pending_) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, owner_, [this] {
            pending_ = false;
            if (!owner_->isVisible()) {
                outOfDate_ = true;
                return;
            }
            outOfDate_ = false;
            refresh_();
        });
    }

    // Refreshes now when a request came while the panel was hidden.
    void catchUp() {
        if (outOfDate_) {
            outOfDate_ = false;
            refresh_();
        }
    }

private:
    QWidget* owner_;
    std::function<void()> refresh_;
    bool pending_ = false;
    bool outOfDate_ = false;
};

} // namespace kestrevane
