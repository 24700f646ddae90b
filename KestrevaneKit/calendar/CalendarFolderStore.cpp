#include "calendar/CalendarFolderStore.h"

#include "calendar/CalendarEventSelection.h"
#include "calendar/CalendarTexts.h"
#include "calendar/IcsEventReader.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatter.h"
#include "core/DataFile.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane {

namespace {

// A real, readable and searchable directory (not a link to one).
bool isReadableFolder(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    return ::access(native.constData(), R_OK | X_OK) == 0;
}

void walk(const QString& folder, int depth, QStringList& files, QStringList& folders) {
    folders.append(folder);
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden | QDir::System,
        QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            continue;
        }
        if (entry.isDir()) {
            if (depth < CalendarFolderStore::maxDepth) {
                walk(entry.filePath(), depth + 1, files, folders);
            }
        } else if (entry.fileName().endsWith(QLatin1String(".ics"), Qt::CaseInsensitive)) {
            files.append(entry.filePath());
        }
    }
}

} // namespace

CalendarFolderStore::Environment CalendarFolderStore::systemEnvironment() {
    const char* email = std::getenv("EMAIL");
    return Environment{currentClockLocale, currentClockTimeZone,
                       email == nullptr ? QString() : QString::fromLocal8Bit(email).trimmed()};
}

CalendarFolderStore::CalendarFolderStore(Environment environment) : environment_(std::move(environment)) {}

Date CalendarFolderStore::windowEnd(Date now, const QString& zone) {
    ZoneClock clock(zone);
    if (!clock.isValid()) {
        clock = ZoneClock::utc();
    }
    const WallTime wall = clock.wallTime(now);
    const QDate later = QDate(wall.year, wall.month, wall.day).addDays(7);
    return clock.instant(WallTime{later.year(), later.month(), later.day(), wall.hour, wall.minute, wall.second});
}

std::vector<CalendarOccurrence> CalendarFolderStore::occurrences(const QString& folder, Date start, Date end,
                                                                 QStringList* watched,
                                                                 const std::atomic<bool>* cancelled) const {
    QStringList files;
    QStringList folders;
    walk(folder, 1, files, folders);
    if (watched != nullptr) {
        *watched = folders + files;
    }
    IcsEventReader reader(IcsEventReader::Options{start, end, environment_.timeZone(), environment_.email});
    std::vector<CalendarOccurrence> all;
    for (const QString& path : files) {
        if (cancelled != nullptr && cancelled->load()) {
            break;
        }
        const DataFileRead file = readDataFile(path, maxFileBytes);
        if (!file.ok()) {
            logLineOnce(path, QString::fromUtf8(calendartexts::fileSkippedLog) + file.reason(path, maxFileBytes));
            continue;
        }
        IcsFileEvents events = reader.read(file.bytes);
        if (!events.ok) {
            logLineOnce(path, QString::fromUtf8(calendartexts::fileSkippedLog) + path + QStringLiteral(": ") + events.error);
            continue;
        }
        std::move(events.occurrences.begin(), events.occurrences.end(), std::back_inserter(all));
    }
    return all;
}

CalendarReadOutcome CalendarFolderStore::read(const CalendarReadRequest& request) {
    CalendarReadOutcome outcome;
    CalendarSnapshot snapshot;
    if (!request.folder) {
        snapshot.authorization = CalendarAuthorization::notDetermined;
        outcome.value = snapshot;
        return outcome;
    }
    if (!isReadableFolder(*request.folder)) {
        snapshot.authorization = CalendarAuthorization::denied;
        outcome.value = snapshot;
        return outcome;
    }
    snapshot.authorization = CalendarAuthorization::authorized;
    snapshot.authorized = true;
    const QString zone = environment_.timeZone();
    std::vector<CalendarOccurrence> found =
        occurrences(*request.folder, request.now, windowEnd(request.now, zone), &outcome.watchedPaths,
                    request.cancelled.get());
    snapshot.events = CalendarEventSelection::snapshotEvents(std::move(found), request.now, environment_.locale(), zone);
    outcome.value = std::move(snapshot);
    return outcome;
}

} // namespace kestrevane
