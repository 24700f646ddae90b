// A service's worker thread: jobs run in order, and going away waits for a job that does not stop
// no longer than the quit wait; the job is left to finish on its own.
#include "LogCapture.h"
#include "core/WorkerThread.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kestrevane;
using testsupport::LogCapture;

TEST(WorkerThread, GoingAwayLeavesAJobThatDoesNotStopToFinishOnItsOwn) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::promise<void> finished;
    std::vector<int> order;
    auto worker = std::make_unique<WorkerThread>(QStringLiteral("the test's job"));
    worker->start([&] { order.push_back(1); });
    worker->start([&] {
        order.push_back(2);
        started.set_value();
        released.wait();  // a job stuck in a read that no cancel reaches
        finished.set_value();
    });
    started.get_future().wait();
    EXPECT_FALSE(aWorkerOutlivedItsOwner());
    {
        LogCapture log;
        worker.reset();  // returns although the job still runs
        EXPECT_EQ(log.count(QStringLiteral("Kestrevane: the test's job still running when its wait at quit ended; left to finish on its own")), 1);
    }
    EXPECT_TRUE(aWorkerOutlivedItsOwner());
    release.set_value();
    finished.get_future().wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    // A worker whose jobs end goes away without a line.
    LogCapture log;
    {
        WorkerThread quick(QStringLiteral("a quick job"));
        quick.start([] {});
    }
    EXPECT_EQ(log.count(QStringLiteral("a quick job")), 0);
}
