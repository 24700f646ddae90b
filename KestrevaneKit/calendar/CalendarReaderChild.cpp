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
    if (kept_ && (!kept_->alive() || kept_->reap(WNOHANG))) {
        kept_.reset();
    }
}

void CalendarReaderChild::release() { kept_.reset(); }

std::vector<CalendarJobOutcome> CalendarReaderChild::run(const calendarreader::Request& request,
                                                         const std::vector<CalendarJob>& jobs, qint64 allowanceNs,
                                                         const std::atomic<bool>* cancelled) {
    reapEnded();
    if (kept_ && (keptZone_ != request.zone || keptEmail_ != request.email)) {
        kept_.reset();  // it serves another zone or address
    }
    CalendarReaderRun run({options_.program, options_.addressSpaceBytes, options_.wallDeadlineMs, options_.pollMs,
                           options_.maxOutputBytes},
                          request, jobs, allowanceNs, cancelled);
    run.run(std::move(kept_));
    kept_ = run.takeReader();
    keptZone_ = request.zone;
    keptEmail_ = request.email;
    runs_ = run.readersStarted();
    spentNs_ = run.spentNs();
    failure_ = run.failure();
    return std::move(run.outcomes());
}

} // namespace kestrevane
