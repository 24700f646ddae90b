/*
 * Reads and switches a thread's scheduling class through Linux calls that take a kernel thread id.
 */
#include "platform/ThreadScheduling.h"

#include <sched.h>
#include <unistd.h>

namespace kestrevane::platform {

ThreadId currentThreadId() { return static_cast<ThreadId>(::gettid()); }

bool setThreadIdle(ThreadId thread, bool idle) {
    // Both classes used here require a static priority of 0, which the zeroed struct supplies.
    const sched_param parameters{};
    return ::sched_setscheduler(thread, idle ? SCHED_IDLE : SCHED_OTHER, &parameters) == 0;
}

bool threadIsIdle(ThreadId thread) { return ::sched_getscheduler(thread) == SCHED_IDLE; }

} // namespace kestrevane::platform
