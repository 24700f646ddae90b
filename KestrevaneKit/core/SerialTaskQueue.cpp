/*
 * Feeds a deque of jobs to one worker thread that the first enqueue starts. A single mutex guards
 * the deque and both flags; wake_ signals new work or shutdown, and idle_ signals that nothing is
 * queued or running.
 */
#include "core/SerialTaskQueue.h"

#include <chrono>

namespace kestrevane {

SerialTaskQueue::~SerialTaskQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SerialTaskQueue::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_one();
}

bool SerialTaskQueue::waitForIdle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // A negative timeout counts as zero, which only checks the present state.
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                          [this] { return jobs_.empty() && !running_; });
}

bool SerialTaskQueue::isIdle() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty() && !running_;
}

void SerialTaskQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return; // stopping and drained
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        // The lock is released during the job, so other threads can enqueue meanwhile. running_
        // keeps the queue from looking idle although the job has already left the deque.
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
}

} // namespace kestrevane
