#pragma once
// Runs calendar jobs (whole files, or the text of one capped event) through the calendar reader
// program, kestrevane-calendar-reader, so that no libical call on a file from outside runs in the
// app. Called on the calendar worker; blocks until every job has an outcome.
//
// The reader is kept between runs while it has work: it ends by itself after
// `calendarreader::readerIdleMs` without any, so files that keep changing cost a read each, not a
// process start each. Each run sets its CPU limit (setrlimit, with the address-space limit set at
// its start) before it gets any job. The reader says which job it starts; its CPU time
// (clock_getcpuclockid, else /proc/<pid>/stat; its wall time where neither answers) is measured
// per job and for the run as a whole:
// - a job over its own budget, or a reader that dies inside it of SIGXCPU, SIGSEGV, SIGABRT (or
//   another fault of its own), makes the job "too costly";
// - a reader ended inside a job by anything else (a signal the app did not send, its hard limit), or
//   stopped past `wallDeadlineMs` having spent little CPU, has the job tried once more in a new
//   reader before it is "too costly";
// - the run's allowance spent (CPU of every reader it used, start-ups included) or its answers past
//   `maxOutputBytes` stop the run: the job under way and the later ones are "deferred", blamed on none;
// - a line outside the protocol fails the job under way; between jobs it ends that reader and the
//   next job goes to a new one (once a run).
// Cancelling kills the reader at once.
#include "calendar/CalendarReaderProtocol.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace kestrevane {

struct CalendarJob {
    QByteArray text;
    qint64 cpuBudgetNs = 0;
};

struct CalendarJobOutcome {
    enum class Status {
        read,        // `events` holds what the reader gave (possibly not ok: the text was not read)
        tooCostly,   // it went past its own budget, or the reader failed inside it (twice, or of a fault of its own)
        deferred,    // the run's allowance or bound ran out before it was done: to be read later
        unanswered,  // the reader could not be started, or the run was cancelled, before it
    };
    Status status = Status::unanswered;
    IcsFileEvents events;
    bool cut = false;  // deferred while the reader was on it (it costs more than what was left)
};

class CalendarReaderChild {
public:
    struct Options {
        QString program;              // the reader's absolute path
        qint64 wallDeadlineMs = 20'000;  // a job's wall time (a reader that stalls)
        qint64 addressSpaceBytes = qint64(1) << 30;  // 0: no address-space limit
        int pollMs = 20;
        qint64 maxOutputBytes = qint64(16) << 20;  // what one run takes from the reader in all
    };
    // Why jobs were left unanswered, for the log.
    enum class Failure { none, notStarted, outsideProtocol };

    // The reader beside the running executable; empty when there is none.
    static QString besideExecutable();
    // The most one job may answer: a share of its text's size, the rest beyond it is not taken.
    static qint64 maxJobOutputBytes(qint64 textBytes) { return 256 * 1024 + 32 * textBytes; }

    explicit CalendarReaderChild(Options options);
    ~CalendarReaderChild();
    CalendarReaderChild(const CalendarReaderChild&) = delete;
    CalendarReaderChild& operator=(const CalendarReaderChild&) = delete;

    // One outcome per job, in order, within `allowanceNs` of CPU for the run (0 or less: nothing
    // runs, every job is deferred).
    std::vector<CalendarJobOutcome> run(const calendarreader::Request& request, const std::vector<CalendarJob>& jobs,
                                        qint64 allowanceNs, const std::atomic<bool>* cancelled);

    // Readers started by the last `run`, and the CPU the readers took during it (start-ups included).
    int runsStarted() const { return runs_; }
    qint64 cpuSpentNs() const { return spentNs_; }
    Failure lastFailure() const { return failure_; }

private:
    class Process;
    Options options_;
    std::unique_ptr<Process> kept_;  // the reader kept from the run before, while it lives
    QString keptZone_;
    QString keptEmail_;
    int runs_ = 0;
    qint64 spentNs_ = 0;
    Failure failure_ = Failure::none;
};

} // namespace kestrevane
