#pragma once
// One background thread for a service's jobs, kept between jobs however far apart they come.
//
// Going away waits at most kQuitWaitMs for the job under way (its owner cancels it first). A job
// that runs on past that is left to finish on its own: the thread is never waited for again, and
// the process, once its windows and services are gone, leaves without running the destructors
// that job might still reach (aWorkerOutlivedItsOwner).
#include <QDeadlineTimer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace kestrevane {

// How long quitting waits for any one background job before it goes on without it.
inline constexpr int kQuitWaitMs = 1500;

class WorkerThread {
public:
    // `what` names the work in the log line of a job left running ("the Claude Code reader").
    explicit WorkerThread(QString what);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues `job`; jobs run one at a time, in order.
    void start(std::function<void()> job);
    // Waits at most `ms` (-1: for good) for every queued job; true when none is left.
    bool waitForDone(int ms = -1);

private:
    QString what_;
    std::unique_ptr<QThreadPool> pool_;
};

// Quitting has begun: from now on every worker that goes away shares one wait of kQuitWaitMs,
// counted from here, instead of waiting that long each.
void startQuitWait();

// Waits for `pool` at most until `deadline`; when work is still running then, logs one line naming
// `what` and marks the process as one that must leave without its destructors. True when done.
bool waitForWorkersAtQuit(QThreadPool& pool, const QDeadlineTimer& deadline, const QString& what);

// A background job was still running when its owner went away (or when quitting waited for it).
bool aWorkerOutlivedItsOwner();

} // namespace kestrevane
