#include "calendar/CalendarFolderStore.h"

#include "calendar/CalendarEventSelection.h"
#include "calendar/CalendarTexts.h"
#include "calendar/IcsEventReader.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatter.h"
#include "core/DataFile.h"
#include "core/MemoryRelease.h"
#include "platform/FolderChangeWatch.h"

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

bool isCalendarFileName(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= 4 && ::strcasecmp(name + length - 4, ".ics") == 0;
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

// The entry's type comes from the listing; only where the file system gives none is the entry
// looked at.
std::vector<CalendarFolderStore::ListedEntry> CalendarFolderStore::listFolder(int fd, const QString& path, int depth) {
    std::vector<CalendarFolderStore::ListedEntry> entries;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // the listing's, closed with it
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (dir == nullptr) {
        if (own >= 0) {
            ::close(own);
        }
        return entries;
    }
    while (const dirent* found = ::readdir(dir)) {
        const char* name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        CalendarFolderStore::ListedEntry entry;
        const bool calendar = isCalendarFileName(name);
        if (found->d_type == DT_UNKNOWN) {
            struct stat state {};
            if ((!calendar && depth >= CalendarFolderStore::maxDepth) ||
                ::fstatat(fd, name, &state, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(state.st_mode) ||
                !(S_ISDIR(state.st_mode) ? depth < CalendarFolderStore::maxDepth : calendar)) {
                continue;
            }
            entry.folder = S_ISDIR(state.st_mode);
            entry.looked = true;
            entry.device = state.st_dev;
            entry.inode = state.st_ino;
            entry.size = qint64(state.st_size);
            entry.modifiedNs = qint64(state.st_mtim.tv_sec) * 1000000000 + state.st_mtim.tv_nsec;
            entry.mode = state.st_mode;
        } else if (found->d_type == DT_DIR) {  // opened with O_NOFOLLOW, so never through a link
            if (depth >= CalendarFolderStore::maxDepth) {
                continue;
            }
            entry.folder = true;
            entry.inode = found->d_ino;
        } else {
            if (!calendar || found->d_type == DT_LNK) {
                continue;
            }
            entry.mode = DTTOIF(found->d_type);
        }
        entry.name = QByteArray(name);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const CalendarFolderStore::ListedEntry& a, const CalendarFolderStore::ListedEntry& b) {
                  return a.name < b.name;
              });
    for (CalendarFolderStore::ListedEntry& entry : entries) {
        entry.path = path + QLatin1Char('/') + QFile::decodeName(entry.name);
        entry.checkTurn = int(qHash(entry.name) % CalendarFolderStore::fullCheckEvery);
    }
    return entries;
}

CalendarFolderStore::Environment CalendarFolderStore::systemEnvironment() {
    const char* email = std::getenv("EMAIL");
    return Environment{currentClockLocale, currentClockTimeZone,
                       email == nullptr ? QString() : QString::fromLocal8Bit(email).trimmed()};
}

CalendarFolderStore::CalendarFolderStore(Environment environment)
    : environment_(std::move(environment)), watch_(std::make_unique<platform::FolderChangeWatch>()) {}

CalendarFolderStore::~CalendarFolderStore() = default;

Date CalendarFolderStore::windowEnd(Date now, const QString& zone) {
    ZoneClock clock(zone);
    if (!clock.isValid()) {
        clock = ZoneClock::utc();
    }
    const WallTime wall = clock.wallTime(now);
    const QDate later = QDate(wall.year, wall.month, wall.day).addDays(7);
    return clock.instant(WallTime{later.year(), later.month(), later.day(), wall.hour, wall.minute, wall.second});
}

// A folder opened when it is first needed, by name in its parent (itself opened when needed).
struct CalendarFolderStore::FolderHandle {
    FolderHandle* parent = nullptr;
    const char* name = nullptr;  // in the parent
    int fd = -1;
    bool tried = false;

    FolderHandle(FolderHandle* parentFolder, const char* nameInParent) : parent(parentFolder), name(nameInParent) {}
    explicit FolderHandle(int openFd) : fd(openFd), tried(true) {}
    ~FolderHandle() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int get() {
        if (!tried) {
            tried = true;
            const int at = parent == nullptr ? -1 : parent->get();
            if (at >= 0) {
                fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
        }
        return fd;
    }
};

void CalendarFolderStore::walk(FolderHandle& folder, const QString& path, int depth, dev_t device, ino_t inode,
                               bool replaced, QStringList& folders, const VisitFile& visit) {
    folders.append(path);
    Listing& listing = listings_[path];
    if (listing.seen) {
        return;
    }
    if (replaced || listing.device != device || listing.inode != inode) {  // another folder under this name
        watch_->remove(listing.watch);
        listing = Listing{};
        listing.device = device;
        listing.inode = inode;
        listing.checkTurn = int(qHash(path) % fullCheckEvery);
    }
    listing.seen = true;
    const bool listedNow = listing.relist;
    if (listedNow) {
        const int fd = folder.get();
        listing.opened = fd >= 0;
        listing.entries.clear();
        if (fd >= 0) {
            if (listing.watch < 0) {
                listing.watch = watch_->add(fd);  // before the listing: a change from now on is told
            }
            listing.entries = listFolder(fd, path, depth);
        }
    }
    const auto named = [&](const QByteArray& name) {
        return std::binary_search(listing.changed.begin(), listing.changed.end(), name);
    };
    for (const ListedEntry& entry : listing.entries) {
        if (entry.folder) {
            FolderHandle inner(&folder, entry.name.constData());
            walk(inner, entry.path, depth + 1, 0, entry.inode, named(entry.name), folders, visit);
        } else {
            visit(folder, entry,
                  named(entry.name)                                     ? Known::changed
                  : listing.trusted && entry.checkTurn != checkTurn_ ? Known::unchanged
                                                                        : Known::unknown,
                  listedNow);
        }
    }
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

    // What changed since the last read, as the folders' watches tell it. Where a watch is missing or
    // lost changes, the folder is listed and its files looked at; each read also lists the folders
    // and looks at the files of its turn of the rolling check.
    platform::FolderChangeWatch::Changes changes = watch_->take();
    checkTurn_ = (checkTurn_ + 1) % fullCheckEvery;
    for (auto& [path, listing] : listings_) {
        listing.changed.clear();
        if (changes.gone.contains(listing.watch)) {
            listing.watch = -1;  // added again when it is listed
        }
        const auto told = changes.folders.find(listing.watch);
        if (changes.all || listing.watch < 0 || !listing.opened ||
            (told != changes.folders.end() && told->second.front().isEmpty())) {
            listing.relist = true;
            listing.trusted = false;
        } else if (told != changes.folders.end()) {
            listing.relist = true;
            listing.trusted = true;
            listing.changed = std::move(told->second);
        } else {
            listing.relist = listing.checkTurn == checkTurn_;
            listing.trusted = true;
        }
    }

    std::optional<IcsEventReader> reader;  // made for the first file that is parsed
    IcsReadBudget budget{maxFolderSteps, maxFolderEvents, maxFolderIteratorNs};
    qint64 bytes = 0;
    int leftOut = 0;
    int parsed = 0;
    // The kept files are updated in place, so a refresh that changes nothing allocates nothing.
    const quint64 thisRead = ++reads_;
    QStringList filePaths;
    if (watched != nullptr) {
        filePaths.reserve(files_.size());
    }
    std::vector<CalendarOccurrence> all;
    // A file of `size` bytes would pass the read's bounds (then it is left out), else it counts.
    const auto pastBounds = [&](qint64 size) {
        if (size > maxFileBytes) {
            return false;  // skipped as too large, at no cost
        }
        if (bytes + size > maxFolderBytes || budget.steps < 0 || budget.events < 0 || budget.iteratorNs < 0) {
            ++leftOut;
            return true;
        }
        bytes += size;
        return false;
    };
    const VisitFile visit = [&](FolderHandle& at, const ListedEntry& file, Known known, bool listedNow) {
        const QString& path = file.path;
        if (watched != nullptr) {
            filePaths.append(path);
        }
        if (cancelled != nullptr && cancelled->load()) {
            return;
        }
        // Its state now: as listed, or looked at when a kept entry needs it, or from the opened file.
        bool looked = file.looked && listedNow;
        struct stat state {};
        if (looked) {
            state.st_dev = file.device;
            state.st_ino = file.inode;
            state.st_size = file.size;
            state.st_mtim.tv_sec = file.modifiedNs / 1000000000;
            state.st_mtim.tv_nsec = file.modifiedNs % 1000000000;
            state.st_mode = file.mode;
        }
        if (auto it = files_.find(path); it != files_.end() && known != Known::changed) {
            const FileEntry& entry = *it;
            if (entry.reusable && entry.windowStart <= windowStart && entry.windowEnd >= windowEnd &&
                windowStart < entry.usableUntil) {
                if (known == Known::unknown && !looked) {
                    if (::fstatat(at.get(), file.name.constData(), &state, AT_SYMLINK_NOFOLLOW) != 0) {
                        return;  // gone since the listing
                    }
                    looked = true;
                }
                if (known == Known::unchanged ||
                    (S_ISREG(state.st_mode) && entry.device == state.st_dev && entry.inode == state.st_ino &&
                     entry.size == qint64(state.st_size) &&
                     entry.modifiedNs == qint64(state.st_mtim.tv_sec) * 1000000000 + state.st_mtim.tv_nsec)) {
                    if (pastBounds(entry.size)) {
                        return;
                    }
                    budget.events -= entry.events;
                    budget.steps -= entry.steps;
                    budget.iteratorNs -= entry.iteratorNs;
                    appendInside(entry.occurrences, windowStart, windowEnd, all);
                    it->lastRead = thisRead;
                    return;
                }
            }
        }
        const mode_t mode = looked ? state.st_mode : file.mode;
        if (S_ISLNK(mode)) {
            return;  // replaced by a link since the listing: never followed
        }
        if (looked && S_ISREG(mode) && pastBounds(qint64(state.st_size))) {
            return;
        }
        if (!looked && (budget.steps < 0 || budget.events < 0 || budget.iteratorNs < 0)) {
            ++leftOut;
            return;
        }
        DataFileRead data;
        data.status = S_ISREG(mode) ? DataFileRead::Status::ok
                      : S_ISDIR(mode) ? DataFileRead::Status::directory
                                      : DataFileRead::Status::notRegular;  // never opened
        if (data.ok()) {
            const int fd = at.get();
            data = fd >= 0 ? readLookedAtDataFile(fd, file.name.constData(), maxFileBytes) : DataFileRead{};
        }
        if (!data.ok()) {
            if (data.status != DataFileRead::Status::missing) {
                logLineOnce(path, QString::fromUtf8(calendartexts::fileSkippedLog) + data.reason(path, maxFileBytes));
            }
            return;
        }
        if (!looked && pastBounds(data.size)) {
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
        entry.device = data.device;
        entry.inode = data.inode;
        entry.size = data.size;
        entry.modifiedNs = data.modifiedNs;
        entry.windowStart = windowStart;
        entry.windowEnd = readEnd.secondsSinceReference;
        entry.usableUntil = events.capped ? events.cappedFrom : entry.windowEnd;
        entry.events = before.events - budget.events;
        entry.steps = before.steps - budget.steps;
        entry.iteratorNs = before.iteratorNs - budget.iteratorNs;
        // What a budget cut short stays so: the same file would cost as much again at every read.
        // A read cancelled part way is not kept.
        entry.reusable = data.bytes.size() == data.size && !(cancelled != nullptr && cancelled->load());
        entry.occurrences = std::move(events.occurrences);
        appendInside(entry.occurrences, windowStart, windowEnd, all);
        entry.lastRead = thisRead;
        files_.emplace(path, std::move(entry));
    };
    QStringList folders;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat rootState {};
    if (fd >= 0 && ::fstat(fd, &rootState) == 0) {
        FolderHandle root(fd);
        walk(root, folder, 1, rootState.st_dev, rootState.st_ino, false, folders, visit);
    } else {
        if (fd >= 0) {
            ::close(fd);
        }
        folders.append(folder);
    }
    // Folders the walk did not go through are gone, or no longer under the granted folder.
    for (auto it = listings_.begin(); it != listings_.end();) {
        if (it->second.seen) {
            it->second.seen = false;
            ++it;
        } else {
            watch_->remove(it->second.watch);
            it = listings_.erase(it);
        }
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
    files_.removeIf([thisRead](const auto& file) { return file.value().lastRead != thisRead; });
    parsedLastRead_ = parsed;
    if (parsed > 0) {
        returnFreeMemoryToSystem();
    }
    return all;
}

void CalendarFolderStore::forget() {
    std::lock_guard lock(mutex_);
    for (auto& [path, listing] : listings_) {
        watch_->remove(listing.watch);
    }
    listings_.clear();
    files_.clear();
    watch_->take();  // what the watches told before they went
}

int CalendarFolderStore::changeDescriptor() const { return watch_->descriptor(); }

CalendarReadOutcome CalendarFolderStore::read(const CalendarReadRequest& request) {
    CalendarReadOutcome outcome;
    CalendarSnapshot snapshot;
    if (!request.folder) {
        forget();
        snapshot.authorization = CalendarAuthorization::notDetermined;
        outcome.value = snapshot;
        return outcome;
    }
    if (!isReadableFolder(*request.folder)) {
        forget();
        snapshot.authorization = CalendarAuthorization::denied;
        outcome.value = snapshot;
        return outcome;
    }
    snapshot.authorization = CalendarAuthorization::authorized;
    snapshot.authorized = true;
    const QString zone = environment_.timeZone();
    std::vector<CalendarOccurrence> found =
        occurrences(*request.folder, request.now, windowEnd(request.now, zone), nullptr, request.cancelled.get());
    snapshot.events = CalendarEventSelection::snapshotEvents(std::move(found), request.now, environment_.locale(), zone);
    outcome.value = std::move(snapshot);
    return outcome;
}

} // namespace kestrevane
