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

// A file the walk found, with what tells whether it changed since the last read.
struct FoundFile {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    mode_t mode = 0;
};

bool isCalendarFileName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 4 && ::strcasecmp(name + length - 4, ".ics") == 0;
}

// An entry of a folder the walk goes into or reads.
struct WalkEntry {
    QByteArray name;
    bool folder = false;
    FoundFile state;
};

// Walks the open folder `fd` (named `path`): its *.ics files (not through links) and its folders,
// `maxDepth` levels deep, each folder's entries in the order of their names. Each folder's path goes
// to `folders`; each file is handed to `visit` with its folder open, so that it is read by name there.
template <typename Visit>
void walk(int fd, const QString& path, int depth, QStringList& folders, Visit& visit) {
    folders.append(path);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<WalkEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        if (entry->d_type == DT_DIR) {  // opened with O_NOFOLLOW below, so never through a link
            if (depth < CalendarFolderStore::maxDepth) {
                entries.push_back(WalkEntry{QByteArray(name), true, {}});
            }
            continue;
        }
        const bool calendar = isCalendarFileName(name);
        if (!calendar && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        struct stat state {};
        if (::fstatat(fd, name, &state, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(state.st_mode)) {
            continue;
        }
        if (S_ISDIR(state.st_mode) ? depth < CalendarFolderStore::maxDepth : calendar) {
            entries.push_back(WalkEntry{QByteArray(name), S_ISDIR(state.st_mode),
                                        FoundFile{state.st_dev, state.st_ino, qint64(state.st_size),
                                                  qint64(state.st_mtim.tv_sec) * 1000000000 + state.st_mtim.tv_nsec,
                                                  state.st_mode}});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
    for (const WalkEntry& entry : entries) {
        QString child = path + QLatin1Char('/') + QFile::decodeName(entry.name);
        if (entry.folder) {
            const int inner = ::openat(fd, entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                walk(inner, child, depth + 1, folders, visit);
            } else {
                folders.append(child);
            }
        } else {
            visit(fd, entry.name.constData(), child, entry.state);
        }
    }
    ::closedir(dir);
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
    kept.reserve(files_.size());
    QStringList filePaths;
    std::vector<CalendarOccurrence> all;
    auto visit = [&](int folderFd, const char* name, const QString& path, const FoundFile& file) {
        if (watched != nullptr) {
            filePaths.append(path);
        }
        if (cancelled != nullptr && cancelled->load()) {
            return;
        }
        const qint64 size = file.size;
        if (size <= maxFileBytes && (bytes + size > maxFolderBytes || budget.steps < 0 || budget.events < 0)) {
            ++leftOut;
            return;
        }
        if (size <= maxFileBytes) {
            bytes += size;
        }
        if (auto it = files_.find(path); it != files_.end()) {
            const FileEntry& entry = *it;
            if (entry.reusable && entry.device == file.device && entry.inode == file.inode && entry.size == size &&
                entry.modifiedNs == file.modifiedNs && entry.windowStart <= windowStart && entry.windowEnd >= windowEnd) {
                budget.events -= entry.events;
                budget.steps -= entry.steps;
                appendInside(entry.occurrences, windowStart, windowEnd, all);
                kept.insert(path, std::move(*it));
                return;
            }
        }
        DataFileRead data;
        data.status = S_ISREG(file.mode) ? DataFileRead::Status::ok
                      : S_ISDIR(file.mode) ? DataFileRead::Status::directory
                                           : DataFileRead::Status::notRegular;  // never opened
        if (data.ok()) {
            data = readLookedAtDataFile(folderFd, name, maxFileBytes);
        }
        if (!data.ok()) {
            logLineOnce(path, QString::fromUtf8(calendartexts::fileSkippedLog) + data.reason(path, maxFileBytes));
            return;
        }
        ++parsed;
        if (!reader) {
            reader.emplace(IcsEventReader::Options{start, readEnd, zone, environment_.email, cancelled});
        }
        const IcsReadBudget before = budget;
        IcsFileEvents events = reader->read(data.bytes, &budget);
        for (const QString& note : events.notes) {
            logLineOnce(path, QString::fromUtf8(calendartexts::fileNoteLog) + path + QStringLiteral(": ") + note);
        }
        if (!events.ok) {
            logLineOnce(path, QString::fromUtf8(calendartexts::fileSkippedLog) + path + QStringLiteral(": ") + events.error);
            return;
        }
        FileEntry entry;
        entry.device = file.device;
        entry.inode = file.inode;
        entry.size = size;
        entry.modifiedNs = file.modifiedNs;
        entry.windowStart = windowStart;
        entry.windowEnd = readEnd.secondsSinceReference;
        entry.events = before.events - budget.events;
        entry.steps = before.steps - budget.steps;
        entry.reusable = events.complete && !events.capped && data.size == size;
        entry.occurrences = std::move(events.occurrences);
        appendInside(entry.occurrences, windowStart, windowEnd, all);
        kept.insert(path, std::move(entry));
    };
    QStringList folders;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        walk(fd, folder, 1, folders, visit);
    } else {
        folders.append(folder);
    }
    if (watched != nullptr) {
        *watched = std::move(folders);
        *watched += filePaths;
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
