#include "ai/WorkerPriority.h"

namespace kestrevane {

void WorkerPriority::enter(bool idle, const CancellationToken& token) {
    const std::lock_guard lock(mutex_);
    // Read under the lock: a cancel followed by `raise` either comes first and is seen here, or
    // finds this worker running.
    const bool wantIdle = idle && !token.isCancelled();
    const platform::ThreadId self = platform::currentThreadId();
    // Pool threads are kept between jobs: set the class each time, as the last job may have left
    // the other one.
    if (platform::threadIsIdle(self) != wantIdle) {
        platform::setThreadIdle(self, wantIdle);
    }
    running_ = self;
    runningIdle_ = wantIdle;
}

void WorkerPriority::leave() {
    const std::lock_guard lock(mutex_);
    // A kept thread waits for its next job, and ends when its pool goes, in the normal class: an
    // idle thread would hold up whoever waits for the pool on a busy machine, even with no job.
    if (running_ && runningIdle_) {
        platform::setThreadIdle(*running_, false);
    }
    running_.reset();
    runningIdle_ = false;
}

void WorkerPriority::raise() {
    const std::lock_guard lock(mutex_);
    // The worker can't leave its job while the lock is held, so its id still names it.
    if (running_ && runningIdle_) {
        platform::setThreadIdle(*running_, false);
        runningIdle_ = false;
    }
}

} // namespace kestrevane
