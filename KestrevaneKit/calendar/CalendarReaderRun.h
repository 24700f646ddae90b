#pragma once
// One run of calendar jobs through the reader program, over as many reader processes as it takes:
// the state the run keeps (each job's outcome and ends, what the readers spent and answered) and
// the rules that end a job, each in one function:
// - the reader answered it: read, or deferred when it stopped at its own slice;
// - past its own budget, or its reader dead of a fault of its own inside it: too costly;
// - its reader ended or stopped (past the wall limit with little CPU spent) from outside: tried once
//   more in a new reader, then deferred, never blamed;
// - the run's allowance spent or its answers past their bound: it and the later ones deferred;
// - a line outside the protocol: inside a job, the job's text is not read; between jobs, a new
//   reader once, then the run stops with the failure named.
#include "calendar/CalendarJob.h"
#include "calendar/CalendarReaderProtocol.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class CalendarReaderProcess;

class CalendarReaderRun {
public:
    struct Limits {
        QString program;
        qint64 addressSpaceBytes = 0;
        qint64 wallDeadlineMs = 20'000;
        int pollMs = 20;
        qint64 maxOutputBytes = qint64(16) << 20;
    };
    // The most one job may answer: a share of its text's size.
    static qint64 maxJobOutputBytes(qint64 textBytes) { return 256 * 1024 + 32 * textBytes; }
    // A job's CPU past its slice that the app lets a reader that does not stop at it take.
    static qint64 sliceGraceNs(qint64 sliceNs) { return sliceNs + 20'000'000; }

    CalendarReaderRun(Limits limits, const calendarreader::Request& request, const std::vector<CalendarJob>& jobs,
                      qint64 allowanceNs, const std::atomic<bool>* cancelled);
    ~CalendarReaderRun();

    // Runs the jobs, first with `kept` (a live reader for the same request) when there is one.
    void run(std::unique_ptr<CalendarReaderProcess> kept);

    std::vector<CalendarJobOutcome>& outcomes() { return outcomes_; }
    int readersStarted() const { return started_; }
    qint64 spentNs() const { return spentNs_; }
    CalendarReaderFailure failure() const { return failure_; }
    // The reader in use when every job was answered, for the next run.
    std::unique_ptr<CalendarReaderProcess> takeReader();

private:
    // What ended one reader's share.
    enum class Next { answered, newReader, stop };
    Next serve(bool reused);
    bool write();
    bool readLines();
    void take(QByteArrayView line);
    void checkLimits();
    void readerEnded();

    void tooCostly();
    void endedFromOutside();
    void violation();
    void deferFrom(std::size_t first, bool underWay);
    void finishReader();
    void restartAt(std::size_t job);
    void stop(CalendarReaderFailure failure);

    Limits limits_;
    const calendarreader::Request& request_;
    const std::vector<CalendarJob>& jobs_;
    qint64 allowanceNs_;
    const std::atomic<bool>* cancelled_;

    std::vector<CalendarJobOutcome> outcomes_;
    std::vector<int> outsideEnds_;  // per job: its readers ended from outside
    int started_ = 0;
    qint64 spentNs_ = 0;
    qint64 outputBytes_ = 0;
    bool restartedBetweenJobs_ = false;
    CalendarReaderFailure failure_ = CalendarReaderFailure::none;

    // The reader in use and what it is doing.
    std::unique_ptr<CalendarReaderProcess> reader_;
    std::size_t from_ = 0;  // its first job
    std::deque<QByteArray> output_;  // still to be written to it
    qsizetype written_ = 0;          // of output_.front()
    QByteArray pending_;             // its output not yet cut into lines
    std::optional<std::size_t> current_;  // the job under way
    std::size_t expected_ = 0;            // the next job it must start
    qint64 jobCpuStart_ = 0;
    qint64 jobOutput_ = 0;
    int lastEvent_ = -1;
    QElapsedTimer wall_;  // of the job under way, or since the last one ended
    std::optional<Next> next_;  // set once this reader's share is over
    std::size_t restartAt_ = 0;
};

} // namespace kestrevane
