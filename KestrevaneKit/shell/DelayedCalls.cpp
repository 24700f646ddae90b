/*
 * Runs one-shot work on Qt's event loop, keeping each pending timer in a map under its handle.
 * Firing and cancelling both remove the entry, so a handle that is finished or unknown finds
 * nothing.
 */
#include "shell/DelayedCalls.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kestrevane {

QtDelayedCalls::QtDelayedCalls(QObject* parent) : QObject(parent) {}

QtDelayedCalls::~QtDelayedCalls() = default;

DelayedCalls::Handle QtDelayedCalls::after(double seconds, std::function<void()> work) {
    const Handle handle = next_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // 1.5 seconds becomes 1500 ms; a negative, infinite or NaN delay becomes 0.
    const double ms = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    connect(timer, &QTimer::timeout, this, [this, handle, work = std::move(work)] {
        const auto it = timers_.find(handle);
        if (it == timers_.end()) {
            return;
        }
        // Deletion is deferred because this code runs inside the timer's own signal. The entry
        // goes before the work runs, so work that cancels its own handle does nothing.
        it->second->deleteLater();
        timers_.erase(it);
        work();
    });
    timers_[handle] = timer;
    timer->start(static_cast<int>(std::lround(ms)));
    return handle;
}

void QtDelayedCalls::cancel(Handle handle) {
    const auto it = timers_.find(handle);
    if (it == timers_.end()) {
        return;
    }
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

void QtDelayedCalls::nextTurn(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

}  // namespace kestrevane
