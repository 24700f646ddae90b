#pragma once
// Runs calendar jobs (whole files, or the text of one capped event) through the calendar reader
// program, kestrevane-calendar-reader, so that no libical call on a file from outside runs in the
// app. Called on the calendar worker; blocks until every job has an outcome.
//
// Each run of the reader is limited by setrlimit (CPU seconds and address space) before it gets
// its input. The reader says which job it starts; a job whose CPU time (the reader's, from
// /proc/<pid>/schedstat) goes past its budget, or whose wall time goes past `wallDeadlineMs`, has
// the reader killed: that job is "too costly", and the jobs after it go to a new run. A run that
// ends during a job (a crash, a limit) leaves that job out the same way; a line outside the
// protocol fails the job under way. Cancelling kills the reader at once.
#include "calendar/CalendarReaderProtocol.h"

#include <QString>

#include <atomic>
#include <vector>

namespace kestrevane {

struct CalendarJob {
    QByteArray text;
    qint64 cpuBudgetNs = 0;
};

struct CalendarJobOutcome {
    enum class Status {
        read,        // `events` holds what the reader gave (possibly not ok: the text was not read)
        tooCostly,   // the reader was stopped or ended while on it
        unanswered,  // the reader could not be started, or the run was cancelled, before it
    };
    Status status = Status::unanswered;
    IcsFileEvents events;
};

class CalendarReaderChild {
public:
    struct Options {
        QString program;              // the reader's absolute path
        qint64 wallDeadlineMs = 20'000;  // a job's wall time (a reader that stalls)
        qint64 addressSpaceBytes = qint64(1) << 30;  // 0: no address-space limit
        int pollMs = 20;
    };

    // The reader beside the running executable; empty when there is none.
    static QString besideExecutable();

    explicit CalendarReaderChild(Options options) : options_(std::move(options)) {}

    // One outcome per job, in order.
    std::vector<CalendarJobOutcome> run(const calendarreader::Request& request, const std::vector<CalendarJob>& jobs,
                                        const std::atomic<bool>* cancelled) const;

    // Runs of the reader started by the last `run` (for tests of the kill-and-continue).
    int runsStarted() const { return runs_; }

private:
    Options options_;
    mutable int runs_ = 0;
};

} // namespace kestrevane
