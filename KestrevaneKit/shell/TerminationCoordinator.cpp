/*
 * Ends the application once the pending writes are done or a time limit passes. `requestQuit`
 * saves, starts the writers' final saves and polls through delayed calls, so it returns without
 * blocking; `end` then reports the outcome through `finish`, once. `commitData` saves and waits in
 * one blocking call instead, and leaves sampling and the quit state alone.
 */
#include "shell/TerminationCoordinator.h"

#include "core/PendingWriter.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kestrevane {

TerminationCoordinator::TerminationCoordinator(Steps steps, DelayedCalls& calls, double limitSeconds)
    : steps_(std::move(steps)), calls_(calls), limitSeconds_(limitSeconds) {}

// Both queued calls capture `this`, so they must not outlive it.
TerminationCoordinator::~TerminationCoordinator() {
    if (limit_) {
        calls_.cancel(*limit_);
    }
    if (nextPoll_) {
        calls_.cancel(*nextPoll_);
    }
}

bool TerminationCoordinator::requestQuit() {
    if (terminating_) {
        return false;
    }
    terminating_ = true;
    steps_.stopSampling();
    steps_.saveNow();
    writers_ = steps_.writers();
    startFinalSaves(writers_);
    // Set before the first poll, which may already find the writers done: `end` then has this call
    // to cancel.
    limit_ = calls_.after(limitSeconds_, [this] {
        limit_.reset();
        end(false);
    });
    poll();
    return true;
}

void TerminationCoordinator::poll() {
    nextPoll_.reset();
    if (finished_) {
        return;
    }
    // The writers are waited for in order: a later one is only asked once the earlier ones are done.
    while (!writers_.empty() && (writers_.front() == nullptr || writers_.front()->isFinished())) {
        writers_.erase(writers_.begin());
    }
    if (writers_.empty()) {
        end(true);
        return;
    }
    nextPoll_ = calls_.after(pollSeconds, [this] { poll(); });
}

void TerminationCoordinator::end(bool complete) {
    if (finished_) {
        return;
    }
    // Set before `finish` runs, so a second call to `end` returns early.
    finished_ = true;
    if (limit_) {
        calls_.cancel(*limit_);
        limit_.reset();
    }
    if (nextPoll_) {
        calls_.cancel(*nextPoll_);
        nextPoll_.reset();
    }
    steps_.finish(complete);
}

void TerminationCoordinator::startFinalSaves(const std::vector<PendingWriter*>& writers) {
    for (PendingWriter* writer : writers) {
        if (writer != nullptr) {
            writer->startFinalSave();
        }
    }
}

bool TerminationCoordinator::commitData() {
    steps_.saveNow();
    const std::vector<PendingWriter*> writers = steps_.writers();
    startFinalSaves(writers);
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 limitMs = static_cast<qint64>(limitSeconds_ * 1000);
    bool complete = true;
    for (PendingWriter* writer : writers) {
        if (writer == nullptr) {
            continue;
        }
        // The writers share one limit: with 2000 ms in all and 1500 spent, the next may take 500.
        // Once the time is used up, a writer is asked with 0.
        const qint64 left = std::max<qint64>(0, limitMs - elapsed.elapsed());
        if (!writer->waitFor(static_cast<int>(left))) {
            complete = false;
            break;
        }
    }
    return complete;
}

}  // namespace kestrevane
