#include "core/RepeatingTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrevane {

namespace {
int toMilliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        return 0;
    }
    const double ms = std::round(seconds * 1000.0);
    return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

} // namespace

RepeatingTimer::RepeatingTimer(double interval, Operation operation)
    : operation_(std::move(operation)), interval_(interval) {
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, [this] {
        if (!valid_) {
            return;
        }
        // Scheduled before the operation runs (which may end the timer), one interval on from
        // this fire's due time, so later fires keep the phase of the first one.
        scheduleNext();
        fire();
    });
}

Qt::TimerType RepeatingTimer::timerType() const {
    const int intervalMs = std::max(1, toMilliseconds(interval_));
    return intervalMs >= 20 && toMilliseconds(tolerance_) >= intervalMs / 20 ? Qt::CoarseTimer : Qt::PreciseTimer;
}

void RepeatingTimer::scheduleNext() {
    const qint64 intervalMs = std::max(1, toMilliseconds(interval_));
    const qint64 now = sinceStart_.elapsed();
    nextDueMs_ += intervalMs;
    if (nextDueMs_ <= now) {
        // Fires were missed (the machine slept, or the loop was blocked): the next due one.
        nextDueMs_ += ((now - nextDueMs_) / intervalMs + 1) * intervalMs;
    }
    qint64 wait = nextDueMs_ - now;
    const Qt::TimerType type = timerType();
    if (type == Qt::CoarseTimer) {
        // A coarse wait of w may end up to w / 20 early; asking for w + w / 19 keeps it at or
        // after the due time.
        wait += (wait + 18) / 19;
    }
    next_.setTimerType(type);
    next_.start(static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

RepeatingTimer::~RepeatingTimer() { invalidate(); }

void RepeatingTimer::invalidate() {
    valid_ = false;
    next_.stop();
}

void RepeatingTimer::fire() {
    if (valid_ && operation_) {
        operation_(*this);
    }
}

std::unique_ptr<RepeatingTimer> scheduleRepeatingTimer(std::optional<Date> firstFire, double intervalSeconds,
                                                       RepeatingTimer::Operation operation,
                                                       std::shared_ptr<const Clock> clock) {
    if (!clock) {
        clock = Clock::system();
    }
    std::unique_ptr<RepeatingTimer> timer(new RepeatingTimer(intervalSeconds, std::move(operation)));
    const double delay = firstFire ? firstFire->secondsSince(clock->now()) : intervalSeconds;
    timer->firstDelayMs_ = toMilliseconds(delay);
    // The first fire is precise (it sets the phase); the schedule runs from its due time.
    timer->sinceStart_.start();
    timer->nextDueMs_ = timer->firstDelayMs_;
    timer->next_.start(timer->firstDelayMs_);
    return timer;
}

} // namespace kestrevane
