#include "shell/VisibilityScheduler.h"

namespace kestrevane {

VisibilityScheduler::VisibilityScheduler(DelayedCalls& calls, std::function<void()> check,
                                         std::shared_ptr<const Clock> clock)
    : calls_(calls), check_(std::move(check)), clock_(std::move(clock)) {}

VisibilityScheduler::~VisibilityScheduler() {
    if (pending_) {
        calls_.cancel(*pending_);
    }
}

void VisibilityScheduler::start() {
    if (timer_) {
        return;
    }
    schedule(startDelay);
    timer_ = scheduleRepeatingTimer(std::nullopt, period, [this](RepeatingTimer&) { check_(); }, clock_);
    timer_->setTolerance(periodTolerance);
}

void VisibilityScheduler::schedule(double seconds) {
    if (pending_) {
        calls_.cancel(*pending_);
    }
    pending_ = calls_.after(seconds, [this] {
        pending_.reset();
        check_();
    });
}

}  // namespace kestrevane
