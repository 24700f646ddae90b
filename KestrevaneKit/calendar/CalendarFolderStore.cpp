#include "calendar/CalendarFolderStore.h"

#include "calendar/CalendarEventSelection.h"
#include "calendar/CalendarTexts.h"
#include "calendar/IcsEventReader.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatter.h"
#include "core/DataFile.h"
#include "core/MemoryRelease.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <strings.h>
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

// A file the walk found, with its state when it was found.
struct FoundFile {
    QString path;
    struct stat state {};
};

bool isCalendarFileName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 4 && ::strcasecmp(name + length - 4, ".ics") == 0;
}

// The folder's *.ics files (not through links), and its folders, `maxDepth` levels deep; each
// folder's entries in the order of their names.
void walk(const QString& folder, int depth, std::vector<FoundFile>& files, QStringList& folders) {
    folders.append(folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::pair<QByteArray, struct stat>> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        const bool calendar = isCalendarFileName(name);
        if (!calendar && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        struct stat state {};
        if (::fstatat(fd, name, &state, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(state.st_mode)) {
            continue;
        }
        if (S_ISDIR(state.st_mode) ? depth < CalendarFolderStore::maxDepth : calendar) {
            entries.emplace_back(QByteArray(name), state);
        }
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, state] : entries) {
        QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
        if (S_ISDIR(state.st_mode)) {
            walk(path, depth + 1, files, folders);
        } else {
            files.push_back(FoundFile{std::move(path), state});
        }
    }
}

qint64 modifiedNs(const struct stat& state) {
    return qint64(state.st_mtim.tv_sec) * 1000000000 + state.st_mtim.tv_nsec;
}

// The occurrences that overlap [start, end), as the reader chose them for a wider window.
void appendInside(const std::vector<CalendarOccurrence>& occurrences, double start, double end,
                  std::vector<CalendarOccurrence>& out) {
    for (const CalendarOccurrence& o : occurrences) {
        const double s = o.start->secondsSinceReference;
        if (o.end ? (s < end && o.end->secondsSinceReference > start) : (s < end && s >= start)) {
            out.push_back(o);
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
                                                                 const std::atomic<bool>* cancelled) {
    std::lock_guard lock(mutex_);
    std::vector<FoundFile> files;
    QStringList folders;
    walk(folder, 1, files, folders);
    if (watched != nullptr) {
        *watched = folders;
        watched->reserve(folders.size() + qsizetype(files.size()));
        for (const FoundFile& file : files) {
            watched->append(file.path);
        }
    }
    const QString zone = environment_.timeZone();
    if (zone != filesZone_) {
        files_.clear();
        filesZone_ = zone;
    }
    const double windowStart = start.secondsSinceReference;
    const double windowEnd = end.secondsSinceReference;
    // Files are read for a day more than asked, so their occurrences serve the reads of that day.
    const Date readEnd = end.adding(86400.0);

    std::optional<IcsEventReader> reader;  // made for the first file that is parsed
    IcsReadBudget budget{maxFolderSteps, maxFolderEvents};
    qint64 bytes = 0;
    int leftOut = 0;
    int parsed = 0;
    QHash<QString, FileEntry> kept;
    kept.reserve(qsizetype(files.size()));
    std::vector<CalendarOccurrence> all;
    for (const FoundFile& file : files) {
        if (cancelled != nullptr && cancelled->load()) {
            break;
        }
        const qint64 size = file.state.st_size;
        if (size <= maxFileBytes && (bytes + size > maxFolderBytes || budget.steps < 0 || budget.events < 0)) {
            ++leftOut;
            continue;
        }
        if (size <= maxFileBytes) {
            bytes += size;
        }
        if (auto it = files_.find(file.path); it != files_.end()) {
            const FileEntry& entry = *it;
            if (entry.reusable && entry.device == file.state.st_dev && entry.inode == file.state.st_ino &&
                entry.size == size && entry.modifiedNs == modifiedNs(file.state) && entry.windowStart <= windowStart &&
                entry.windowEnd >= windowEnd) {
                budget.events -= entry.events;
                budget.steps -= entry.steps;
                appendInside(entry.occurrences, windowStart, windowEnd, all);
                kept.insert(file.path, std::move(*it));
                continue;
            }
        }
        const DataFileRead data = readDataFile(file.path, maxFileBytes);
        if (!data.ok()) {
            logLineOnce(file.path,
                        QString::fromUtf8(calendartexts::fileSkippedLog) + data.reason(file.path, maxFileBytes));
            continue;
        }
        ++parsed;
        if (!reader) {
            reader.emplace(IcsEventReader::Options{start, readEnd, zone, environment_.email, cancelled});
        }
        const IcsReadBudget before = budget;
        IcsFileEvents events = reader->read(data.bytes, &budget);
        for (const QString& note : events.notes) {
            logLineOnce(file.path, QString::fromUtf8(calendartexts::fileNoteLog) + file.path + QStringLiteral(": ") + note);
        }
        if (!events.ok) {
            logLineOnce(file.path,
                        QString::fromUtf8(calendartexts::fileSkippedLog) + file.path + QStringLiteral(": ") + events.error);
            continue;
        }
        FileEntry entry;
        entry.device = file.state.st_dev;
        entry.inode = file.state.st_ino;
        entry.size = size;
        entry.modifiedNs = modifiedNs(file.state);
        entry.windowStart = windowStart;
        entry.windowEnd = readEnd.secondsSinceReference;
        entry.events = before.events - budget.events;
        entry.steps = before.steps - budget.steps;
        entry.reusable = events.complete && !events.capped && data.size == size;
        entry.occurrences = std::move(events.occurrences);
        appendInside(entry.occurrences, windowStart, windowEnd, all);
        kept.insert(file.path, std::move(entry));
    }
    if (leftOut > 0) {
        logLineOnce(folder, QString::fromUtf8(calendartexts::folderBoundLog)
                                .arg(maxFolderBytes / (1024 * 1024))
                                .arg(maxFolderEvents)
                                .arg(maxFolderSteps)
                                .arg(leftOut));
    }
    files_ = std::move(kept);
    parsedLastRead_ = parsed;
    if (parsed > 0) {
        returnFreeMemoryToSystem();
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
