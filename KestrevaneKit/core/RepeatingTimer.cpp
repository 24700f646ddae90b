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
    first_.setSingleShot(true);
    first_.setTimerType(Qt::PreciseTimer);
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&first_, &QTimer::timeout, this, [this] {
        if (!valid_) {
            return;
        }
        // Started before the operation runs, so later fires keep the phase of the first one.
        repeat_.start(std::max(1, toMilliseconds(interval_)));
        fire();
    });
    connect(&repeat_, &QTimer::timeout, this, [this] { fire(); });
}

RepeatingTimer::~RepeatingTimer() { invalidate(); }

void RepeatingTimer::invalidate() {
    valid_ = false;
    first_.stop();
    repeat_.stop();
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
    timer->first_.start(timer->firstDelayMs_);
    return timer;
}

} // namespace kestrevane
