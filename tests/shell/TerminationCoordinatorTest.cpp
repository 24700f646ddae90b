// Quitting: stop sampling, save at once, start every writer's final save, wait for the writers in
// order or for the limit, and refuse a second request while waiting.
#include "core/PendingWriter.h"
#include "core/SerialTaskQueue.h"
#include "FakeDelayedCalls.h"
#include "shell/TerminationCoordinator.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

using kestrevane::PendingWriter;
using kestrevane::TerminationCoordinator;

namespace {

// Checks the order and timing of a quit and of a session end. The fake writers and the
// coordinator's steps append to string logs, from which the tests read the order. A quit polls the
// writers through delayed calls, which run when a test advances the fake clock, until they are
// finished or the limit is reached. A session end blocks in waitFor instead and does not call
// finish. Two tests use a real worker thread to show that both paths wait for it.
class FakeWriter : public PendingWriter {
public:
    FakeWriter(QStringList& log, QString name, bool finished) : log_(log), name_(std::move(name)), finished_(finished) {}
    void startFinalSave() override { log_ << name_ + QStringLiteral(" started"); }
    bool isFinished() const override {
        log_ << name_ + QStringLiteral(" asked");
        return finished_;
    }
    bool waitFor(int timeoutMs) override {
        // Answers at once instead of waiting; the logged timeout shows that this writer was
        // reached.
        log_ << QStringLiteral("%1 waited %2").arg(name_).arg(timeoutMs);
        return finished_;
    }
    void finish() { finished_ = true; }

private:
    QStringList& log_;
    QString name_;
    bool finished_;
};

// A store whose last save is only started by the termination and runs on its own worker.
class WorkerWriter : public PendingWriter {
public:
    void startFinalSave() override {
        queue_.enqueue([this] {
            // Long enough that the save is still running when the coordinator first looks, so a
            // missing wait would show.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            written = true;
        });
    }
    bool isFinished() const override { return queue_.isIdle(); }
    bool waitFor(int timeoutMs) override { return queue_.waitForIdle(timeoutMs); }
    // Set on the worker and read by the test thread, hence atomic.
    std::atomic<bool> written = false;

private:
    // Declared after the flag so that it is destroyed first, while the flag its task writes still
    // exists.
    kestrevane::SerialTaskQueue queue_;
};

// Builds a coordinator whose steps write to the log. They capture this, so the harness must stay
// where it was built, and the coordinator is declared last so that it goes before the log, calls
// and writers it uses.
struct TerminationHarness {
    explicit TerminationHarness(std::vector<FakeWriter*> writerList = {}) : writers(std::move(writerList)) {
        TerminationCoordinator::Steps steps;
        steps.stopSampling = [this] { log << QStringLiteral("stop"); };
        steps.saveNow = [this] { log << QStringLiteral("save"); };
        // Built from a range because a vector of FakeWriter pointers does not convert to one of
        // PendingWriter pointers.
        steps.writers = [this] { return std::vector<PendingWriter*>(writers.begin(), writers.end()); };
        steps.finish = [this](bool complete) {
            log << (complete ? QStringLiteral("finish") : QStringLiteral("finish at limit"));
            finishedAt = calls.now();
        };
        coordinator = std::make_unique<TerminationCoordinator>(std::move(steps), calls);
    }
    QStringList log;
    shelltest::FakeDelayedCalls calls;
    std::vector<FakeWriter*> writers;
    double finishedAt = -1;
    std::unique_ptr<TerminationCoordinator> coordinator;
};

}  // namespace

TEST(TerminationCoordinator, NothingPendingQuitsAtOnce) {
    TerminationHarness h;
    EXPECT_TRUE(h.coordinator->requestQuit());
    EXPECT_EQ(h.log, (QStringList{"stop", "save", "finish"}));
    // Time 0 means that finish ran inside requestQuit, without waiting for a poll.
    EXPECT_EQ(h.finishedAt, 0);
    EXPECT_TRUE(h.calls.pendingDelays().empty());  // the limit is cancelled
}

TEST(TerminationCoordinator, WritersAreWaitedForInOrderThenTheAppQuits) {
    QStringList log;
    FakeWriter state(log, "state", false);
    FakeWriter history(log, "history", true);
    TerminationHarness h({&state, &history});
    h.coordinator->requestQuit();
    h.calls.advance(1.0);
    EXPECT_FALSE(h.coordinator->hasFinished());
    EXPECT_FALSE(log.contains("history asked"));  // not asked while the state write runs
    state.finish();
    // One poll interval is enough for state and then history to be found finished, so the quit
    // ends before 1.1.
    h.calls.advance(TerminationCoordinator::pollSeconds);
    EXPECT_TRUE(h.coordinator->hasFinished());
    EXPECT_EQ(h.log.last(), "finish");
    EXPECT_LT(h.finishedAt, 1.1);
    EXPECT_TRUE(log.contains("history asked"));
}

TEST(TerminationCoordinator, AWriterThatNeverFinishesIsAbandonedAtTheLimit) {
    QStringList log;
    FakeWriter stuck(log, "state", false);
    TerminationHarness h({&stuck});
    h.coordinator->requestQuit();
    h.calls.advance(4.99);
    EXPECT_FALSE(h.coordinator->hasFinished());
    // 4.99 + 0.01 reaches the 5 second limit; the later advance shows that finish is not called
    // again.
    h.calls.advance(0.01);
    EXPECT_TRUE(h.coordinator->hasFinished());
    EXPECT_EQ(h.log.last(), "finish at limit");
    EXPECT_NEAR(h.finishedAt, TerminationCoordinator::defaultLimitSeconds, 1e-9);
    h.calls.advance(10);
    EXPECT_EQ(h.log.count("finish at limit"), 1);
}

TEST(TerminationCoordinator, ASecondQuitWhileWaitingIsIgnored) {
    QStringList log;
    FakeWriter stuck(log, "state", false);
    TerminationHarness h({&stuck});
    EXPECT_TRUE(h.coordinator->requestQuit());
    h.calls.advance(2);
    EXPECT_FALSE(h.coordinator->requestQuit());
    EXPECT_EQ(h.log.count("stop"), 1);
    EXPECT_EQ(h.log.count("save"), 1);
    // The limit still counts from the first request.
    h.calls.advance(3);
    EXPECT_NEAR(h.finishedAt, 5.0, 1e-9);
    // Refused after the quit has finished as well, not just while it waits.
    EXPECT_FALSE(h.coordinator->requestQuit());
}

TEST(TerminationCoordinator, SessionEndSavesAndWaitsButNeverQuits) {
    QStringList log;
    FakeWriter state(log, "state", true);
    FakeWriter stuck(log, "history", false);
    FakeWriter battery(log, "battery", true);
    TerminationHarness h({&state, &stuck, &battery});
    // False because history did not finish. The log holds just the save: a session end neither
    // stops sampling nor calls finish.
    EXPECT_FALSE(h.coordinator->commitData());
    EXPECT_EQ(h.log, (QStringList{"save"}));
    EXPECT_EQ(log.filter("state waited").size(), 1);
    EXPECT_EQ(log.filter("history waited").size(), 1);
    EXPECT_TRUE(log.filter("battery waited").isEmpty());  // the time ran out on the writer before
    EXPECT_FALSE(h.coordinator->isTerminating());
    // A quit afterwards still runs in full.
    stuck.finish();
    EXPECT_TRUE(h.coordinator->requestQuit());
    EXPECT_EQ(h.log.last(), "finish");
}

TEST(TerminationCoordinator, EveryFinalSaveStartsOnceBeforeAnyWriterIsAsked) {
    for (const bool sessionEnd : {false, true}) {
        QStringList log;
        FakeWriter state(log, "state", true);
        FakeWriter battery(log, "battery", true);
        TerminationHarness h({&state, &battery});
        if (sessionEnd) {
            EXPECT_TRUE(h.coordinator->commitData());
        } else {
            h.coordinator->requestQuit();
        }
        // Two starts and at least one question or wait; with fewer entries the order below would
        // prove little.
        ASSERT_GE(log.size(), 3) << sessionEnd;
        EXPECT_EQ(log.mid(0, 2), (QStringList{"state started", "battery started"})) << sessionEnd;
        EXPECT_EQ(log.filter("started").size(), 2) << sessionEnd;
    }
}

TEST(TerminationCoordinator, SessionEndWaitsForAFinalSaveOnAWorkerWithoutTheEventLoop) {
    // The wait blocks the main thread: nothing here runs an event loop or advances a timer.
    WorkerWriter history;
    TerminationCoordinator::Steps steps;
    // The other steps stay empty, so the coordinator has to accept steps that are not set.
    steps.writers = [&history] { return std::vector<PendingWriter*>{&history}; };
    shelltest::FakeDelayedCalls calls;
    TerminationCoordinator coordinator(std::move(steps), calls);
    EXPECT_TRUE(coordinator.commitData());
    EXPECT_TRUE(history.written);
}

TEST(TerminationCoordinator, QuitWaitsForAFinalSaveOnAWorker) {
    WorkerWriter history;
    bool finished = false;
    TerminationCoordinator::Steps steps;
    steps.writers = [&history] { return std::vector<PendingWriter*>{&history}; };
    steps.finish = [&finished](bool complete) { finished = complete; };
    shelltest::FakeDelayedCalls calls;
    TerminationCoordinator coordinator(std::move(steps), calls);
    coordinator.requestQuit();
    // Depends on the worker's 100 ms sleep: the writer is still busy when requestQuit asks it.
    EXPECT_FALSE(coordinator.hasFinished());
    // Real time has to pass for the worker, and the fake clock does not move with it. The poll
    // after this wait lets the coordinator notice, well inside its limit, so complete is true.
    ASSERT_TRUE(history.waitFor(5000));
    calls.advance(TerminationCoordinator::pollSeconds);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(history.written);
}
