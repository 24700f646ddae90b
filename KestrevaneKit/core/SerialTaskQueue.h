#pragma once
// Runs jobs one at a time, in the order they were queued, on a background thread of its own.
// Used for file writes that must never overlap and must reach the disk in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrevane {

class SerialTaskQueue {
public:
    SerialTaskQueue() = default;
    // Finishes every queued job, then ends the thread.
    ~SerialTaskQueue();
    SerialTaskQueue(const SerialTaskQueue&) = delete;
    SerialTaskQueue& operator=(const SerialTaskQueue&) = delete;

    void enqueue(std::function<void()> job);
    // Waits until every job queued so far has finished; false when `timeoutMs` ran out first.
    bool waitForIdle(int timeoutMs);
    bool isIdle() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false; // a job is executing
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kestrevane
