#pragma once
// The scheduling of a log reader's worker. A first, full read runs in the idle class, so it takes
// only what the machine leaves over; every other read runs with the application's other threads.
// Whoever cancels the worker's job raises it back at once: a stop or a quit that waits for the job
// would otherwise wait as long as the machine stays busy, since an idle thread that is never run
// never sees that it was cancelled. For the same reason a kept thread leaves the idle class when its
// job ends: its pool waits for it to end when the reader goes.
#include "ai/CancellationToken.h"

#include "platform/ThreadScheduling.h"

#include <mutex>
#include <optional>

namespace kestrevane {

class WorkerPriority {
public:
    // On the worker, as a job starts: the thread runs in the idle class when `idle` and the job is
    // not cancelled yet, in the normal class otherwise. Until `leave`, it is the running worker.
    void enter(bool idle, const CancellationToken& token);
    // On the worker, as the job ends: the thread goes back to the normal class.
    void leave();
    // From any thread, after cancelling the job: a running worker in the idle class is moved back.
    void raise();

    // Enters on construction and leaves on destruction.
    class Job {
    public:
        Job(WorkerPriority& priority, bool idle, const CancellationToken& token) : priority_(priority) {
            priority_.enter(idle, token);
        }
        ~Job() { priority_.leave(); }
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

    private:
        WorkerPriority& priority_;
    };

private:
    std::mutex mutex_;
    std::optional<platform::ThreadId> running_;
    bool runningIdle_ = false;
};

} // namespace kestrevane
