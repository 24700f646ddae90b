// The log readers' workers: the idle class for a first read only, and a cancelled job raised back
// at once so that whoever waits for it is not held up by a busy machine.
#include "ai/WorkerPriority.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace kestrevane {
namespace {

struct Classes {
    bool idleInFirstJob = false;
    bool idleInSecondJob = true;
};

// One kept pool thread runs an idle job and then a normal one, as a reader's worker does from its
// first read to the next poll; between the two it waits in the normal class.
TEST(WorkerPriority, AKeptThreadLeavesTheIdleClassForTheNextJob) {
    WorkerPriority priority;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    Classes seen;
    std::atomic<platform::ThreadId> first{0};
    std::atomic<platform::ThreadId> second{0};
    pool.start([&] {
        const WorkerPriority::Job job(priority, true, CancellationToken());
        first = platform::currentThreadId();
        seen.idleInFirstJob = platform::threadIsIdle(first);
    });
    while (first == 0 || pool.activeThreadCount() > 0) {
        QThread::msleep(1);
    }
    // Between jobs the kept thread is back in the normal class: the pool joins it when it goes.
    EXPECT_FALSE(platform::threadIsIdle(first));
    pool.start([&] {
        const WorkerPriority::Job job(priority, false, CancellationToken());
        second = platform::currentThreadId();
        seen.idleInSecondJob = platform::threadIsIdle(second);
    });
    pool.waitForDone();
    ASSERT_EQ(first.load(), second.load()) << "the pool should have kept its one thread";
    EXPECT_TRUE(seen.idleInFirstJob);
    EXPECT_FALSE(seen.idleInSecondJob);
}

TEST(WorkerPriority, CancellingRaisesARunningIdleJobAndAJobCancelledBeforeItStarts) {
    WorkerPriority priority;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    const CancellationToken token;
    std::promise<platform::ThreadId> started;
    std::atomic<bool> release{false};
    pool.start([&] {
        const WorkerPriority::Job job(priority, true, token);
        started.set_value(platform::currentThreadId());
        while (!release) {
            QThread::msleep(1);
        }
    });
    const platform::ThreadId worker = started.get_future().get();
    EXPECT_TRUE(platform::threadIsIdle(worker));
    token.cancel();
    priority.raise();
    EXPECT_FALSE(platform::threadIsIdle(worker)) << "a cancelled job stays in the idle class";
    release = true;
    pool.waitForDone();

    // A job that starts after its cancel never enters the idle class.
    bool idle = true;
    pool.start([&] {
        const WorkerPriority::Job job(priority, true, token);
        idle = platform::threadIsIdle(platform::currentThreadId());
    });
    pool.waitForDone();
    EXPECT_FALSE(idle);
}

} // namespace
} // namespace kestrevane
