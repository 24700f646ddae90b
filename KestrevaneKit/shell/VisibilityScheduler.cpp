/*
 * Runs one check from two independent timers on the shared DelayedCalls: a replaceable one-shot
 * and one that renews itself.
 */
#include "shell/VisibilityScheduler.h"

namespace kestrevane {

VisibilityScheduler::VisibilityScheduler(DelayedCalls& calls, std::function<void()> check)
    : calls_(calls), check_(std::move(check)) {}

VisibilityScheduler::~VisibilityScheduler() {
    // Both callbacks capture this, so neither may outlive the scheduler.
    for (const auto& handle : {pending_, repeating_}) {
        if (handle) {
            calls_.cancel(*handle);
        }
    }
}

void VisibilityScheduler::start() {
    if (started_) {
        return;
    }
    started_ = true;
    schedule(startDelay);
    scheduleRepeat();
}

void VisibilityScheduler::scheduleRepeat() {
    repeating_ = calls_.after(period, [this] {
        scheduleRepeat();
        check_();
    });
}

void VisibilityScheduler::schedule(double seconds) {
    if (pending_) {
        calls_.cancel(*pending_);
    }
    pending_ = calls_.after(seconds, [this] {
        // Cleared before the check, so that a check which schedules another one keeps the new
        // handle.
        pending_.reset();
        check_();
    });
}

}  // namespace kestrevane
