#pragma once
// Folds the store's change signals of one event-loop turn into one refresh of a panel: the first
// request schedules the refresh for the next turn, the others ride along.
#include <QObject>
#include <QTimer>
#include <functional>

namespace kestrevane {

class CoalescedRefresh {
public:
    // `refresh` runs on `owner`'s thread, never after `owner` is gone.
    CoalescedRefresh(QObject* owner, std::function<void()> refresh) : owner_(owner), refresh_(std::move(refresh)) {}

    void schedule() {
        if (pending_) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, owner_, [this] {
            pending_ = false;
            refresh_();
        });
    }

private:
    QObject* owner_;
    std::function<void()> refresh_;
    bool pending_ = false;
};

} // namespace kestrevane
