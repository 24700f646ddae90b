#pragma once
// Runs calendar jobs (whole files, or the text of one capped event) through the calendar reader
// program, kestrevane-calendar-reader, so that no libical call on a file from outside runs in the
// app. Called on the calendar worker; blocks until every job has an outcome (CalendarReaderRun says
// how each job ends).
//
// A reader may be kept between runs while work keeps coming: it ends by itself after
// `calendarreader::readerIdleMs` without any, and is reaped at the next run or `reapEnded`; `release`
// ends it at once. Each run sets its CPU limit (setrlimit, with the address-space limit set at its
// start) before it gets any job; its CPU is measured per job and for the run as a whole, start-ups
// included. Cancelling kills the reader at once.
#include "calendar/CalendarJob.h"
#include "calendar/CalendarReaderProtocol.h"
#include "calendar/CalendarReaderRun.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace kestrevane {

class CalendarReaderProcess;

class CalendarReaderChild {
public:
    struct Options {
        QString program;              // the reader's absolute path
        qint64 wallDeadlineMs = 20'000;  // a job's wall time (a reader that stalls)
        qint64 addressSpaceBytes = qint64(1) << 30;  // 0: no address-space limit
        int pollMs = 20;
        qint64 maxOutputBytes = qint64(16) << 20;  // what one run takes from the reader in all
    };
    using Failure = CalendarReaderFailure;

    // The reader beside the running executable; empty when there is none.
    static QString besideExecutable();
    static qint64 maxJobOutputBytes(qint64 textBytes) { return CalendarReaderRun::maxJobOutputBytes(textBytes); }

    explicit CalendarReaderChild(Options options);
    ~CalendarReaderChild();
    CalendarReaderChild(const CalendarReaderChild&) = delete;
    CalendarReaderChild& operator=(const CalendarReaderChild&) = delete;

    // One outcome per job, in order, within `allowanceNs` of CPU for the run (0 or less: nothing
    // runs, every job is deferred).
    std::vector<CalendarJobOutcome> run(const calendarreader::Request& request, const std::vector<CalendarJob>& jobs,
                                        qint64 allowanceNs, const std::atomic<bool>* cancelled);

    // Reaps the kept reader once it has ended by itself.
    void reapEnded();
    // Ends the kept reader now.
    void release();
    bool keepsReader() const { return kept_ != nullptr; }

    // Readers started by the last `run`, and the CPU the readers took during it (start-ups included).
    int runsStarted() const { return runs_; }
    qint64 cpuSpentNs() const { return spentNs_; }
    Failure lastFailure() const { return failure_; }

private:
    Options options_;
    std::unique_ptr<CalendarReaderProcess> kept_;  // the reader kept from the run before, while it lives
    QElapsedTimer keptSince_;                      // since its last run ended
    QString keptZone_;
    QString keptEmail_;
    int runs_ = 0;
    qint64 spentNs_ = 0;
    Failure failure_ = Failure::none;
};

} // namespace kestrevane
