/*
 * Runs jobs on a single-thread pool and limits how long its destruction may block. The destructor
 * takes either the shared deadline or a fresh one and waits through waitForWorkersAtQuit; on a
 * timeout the pool is abandoned and a process-wide flag is raised. startQuitWait has to run before
 * the workers are destroyed for them to share one wait.
 */
#include "core/WorkerThread.h"

#include "core/Log.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace kestrevane {

namespace {

std::atomic<bool> workerOutlived{false};
std::mutex quitWaitMutex;
std::optional<QDeadlineTimer> quitWait;

QDeadlineTimer deadlineForOneWorker() {
    const std::lock_guard lock(quitWaitMutex);
    // The copied timer keeps its end: a worker destroyed 1000 ms after startQuitWait has 500 ms
    // left.
    return quitWait ? *quitWait : QDeadlineTimer(kQuitWaitMs);
}

} // namespace

WorkerThread::WorkerThread(QString what) : what_(std::move(what)), pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(1);
    // A negative timeout means the idle thread does not expire.
    pool_->setExpiryTimeout(-1);
}

WorkerThread::~WorkerThread() {
    if (!waitForWorkersAtQuit(*pool_, deadlineForOneWorker(), what_)) {
        // Deliberately never destroyed: a pool's destructor waits for its running job with no
        // deadline. The job holds only copies and shared references, never its owner.
        static_cast<void>(pool_.release());
    }
}

void WorkerThread::start(std::function<void()> job) { pool_->start(std::move(job)); }

bool WorkerThread::waitForDone(int ms) { return pool_->waitForDone(ms); }

void startQuitWait() {
    const std::lock_guard lock(quitWaitMutex);
    // Later calls keep the first deadline, so they cannot extend the wait.
    if (!quitWait) {
        quitWait = QDeadlineTimer(kQuitWaitMs);
    }
}

bool waitForWorkersAtQuit(QThreadPool& pool, const QDeadlineTimer& deadline, const QString& what) {
    // An expired deadline gives 0, which only checks without waiting.
    if (pool.waitForDone(int(deadline.remainingTime()))) {
        return true;
    }
    workerOutlived.store(true);
    logLine(QStringLiteral("%1 still running when its wait at quit ended; left to finish on its own").arg(what));
    return false;
}

bool aWorkerOutlivedItsOwner() { return workerOutlived.load(); }

} // namespace kestrevane
