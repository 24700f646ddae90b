/*
 * Lends the one kept reader process to each CalendarReaderRun and takes back what the run leaves,
 * so that consecutive runs for the same zone and address can share a process. Before a run, a
 * reader that has ended or no longer fits is dropped; afterwards the run's counters are copied,
 * and they stand until the next run.
 */
#include "calendar/CalendarReaderChild.h"

#include "calendar/CalendarReaderProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/wait.h>

namespace kestrevane {

namespace {

constexpr const char* readerName = "kestrevane-calendar-reader";

} // namespace

QString CalendarReaderChild::besideExecutable() {
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) {
        return {};
    }
    const QFileInfo info(QDir(folder).filePath(QString::fromLatin1(readerName)));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

CalendarReaderChild::CalendarReaderChild(Options options) : options_(std::move(options)) {}

CalendarReaderChild::~CalendarReaderChild() = default;

void CalendarReaderChild::reapEnded() {
    // WNOHANG makes reap return false at once while the reader still runs, so this check does not
    // block the worker.
    if (kept_ && (!kept_->alive() || kept_->reap(WNOHANG))) {
        kept_.reset();
    }
}

void CalendarReaderChild::release() { kept_.reset(); }

std::vector<CalendarJobOutcome> CalendarReaderChild::run(const calendarreader::Request& request,
                                                         const std::vector<CalendarJob>& jobs, qint64 allowanceNs,
                                                         const std::atomic<bool>* cancelled) {
    reapEnded();
    // Not one that serves another zone or address, nor one idle for so long that it may end by
    // itself just as it is given work.
    if (kept_ && (keptZone_ != request.zone || keptEmail_ != request.email ||
                  keptSince_.elapsed() > calendarreader::readerIdleMs / 2)) {
        kept_.reset();
    }
    CalendarReaderRun run({options_.program, options_.addressSpaceBytes, options_.wallDeadlineMs, options_.pollMs,
                           options_.maxOutputBytes},
                          request, jobs, allowanceNs, cancelled);
    // The run owns the reader while it works, and kept_ is empty until takeReader gives back what
    // can be used again.
    run.run(std::move(kept_));
    kept_ = run.takeReader();
    // Set even when no reader came back: the clock, the zone and the address are read only while
    // kept_ is set.
    keptSince_.start();
    keptZone_ = request.zone;
    keptEmail_ = request.email;
    runs_ = run.readersStarted();
    spentNs_ = run.spentNs();
    failure_ = run.failure();
    return std::move(run.outcomes());
}

} // namespace kestrevane
