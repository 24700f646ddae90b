#include "calendar/CalendarFolderStore.h"

#include "calendar/CalendarEventSelection.h"
#include "calendar/CalendarTexts.h"
#include "calendar/EventBeat.h"
#include "calendar/IcsEventReader.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatter.h"
#include "core/DataFile.h"
#include "core/Log.h"
#include "core/MemoryRelease.h"
#include "core/Persistence.h"
#include "platform/FolderChangeWatch.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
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
            entry.changedNs = qint64(state.st_ctim.tv_sec) * 1000000000 + state.st_ctim.tv_nsec;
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
    CalendarReaderChild::Options reader;
    reader.program = CalendarReaderChild::besideExecutable();
#if defined(__SANITIZE_ADDRESS__)
    reader.addressSpaceBytes = 0;  // the address sanitizer reserves more than any limit allows
#endif
    Environment environment;
    environment.locale = currentClockLocale;
    environment.timeZone = currentClockTimeZone;
    environment.email = email == nullptr ? QString() : QString::fromLocal8Bit(email).trimmed();
    environment.reader = reader;
    environment.keptFile =
        QDir(PersistencePaths::standard().currentFolder()).filePath(QLatin1String(CalendarEventCache::fileName));
    return environment;
}

namespace {

qint64 monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

CalendarFolderStore::CalendarFolderStore(Environment environment)
    : environment_(std::move(environment)),
      watch_(std::make_unique<platform::FolderChangeWatch>()),
      allowance_(environment_.allowance, environment_.clockNs ? environment_.clockNs : std::function<qint64()>(monotonicNs)),
      retries_(environment_.retries, environment_.clockNs ? environment_.clockNs : std::function<qint64()>(monotonicNs)),
      clockNs_(environment_.clockNs ? environment_.clockNs : std::function<qint64()>(monotonicNs)),
      reader_(environment_.reader) {}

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

// One read under way: its window, and what it counts as it goes.
struct CalendarFolderStore::ReadState {
    quint64 number = 0;
    double windowStart = 0;
    double windowEnd = 0;
    Date start;
    Date readEnd;  // files are read for a day more than asked, so their occurrences serve that day's reads
    QString zone;
    const std::atomic<bool>* cancelled = nullptr;
    int leftOutUnlisted = 0;  // files left out that keep no entry (not regular, not readable)
    std::vector<std::size_t> order;  // of the files read whole
    int parsed = 0;
    int readAgain = 0;
    int waiting = 0;  // files with nothing to show yet
    bool keptTouched = false;  // an answer was taken in, or a kept event carried on or left out
    QString firstWaiting;
    CalendarReaderFailure failure = CalendarReaderFailure::none;

    bool isCancelled() const { return cancelled != nullptr && cancelled->load(); }
};

namespace {

QString identityOf(dev_t device, ino_t inode, qint64 size, qint64 modifiedNs, qint64 changedNs) {
    return QStringLiteral("%1:%2:%3:%4:%5").arg(device).arg(inode).arg(size).arg(modifiedNs).arg(changedNs);
}

qint64 timeNs(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace

std::vector<CalendarOccurrence> CalendarFolderStore::occurrences(const QString& folder, Date start, Date end,
                                                                 QStringList* watched,
                                                                 const std::atomic<bool>* cancelled, bool earliestOnly) {
    std::lock_guard lock(mutex_);
    const QString zone = environment_.timeZone();
    if (zone != filesZone_) {
        files_.clear();
        cut_.clear();
        filesZone_ = zone;
        keptChanged_ = true;
    }
    loadKept(folder);
    ReadState read;
    read.number = ++reads_;
    read.start = start;
    read.windowStart = start.secondsSinceReference;
    read.windowEnd = end.secondsSinceReference;
    read.readEnd = end.adding(86400.0);
    read.zone = zone;
    read.cancelled = cancelled;
    reader_.reapEnded();

    takeWatchChanges();
    std::vector<CalendarFileWork> files = walkFiles(folder, read, watched);
    if (folder != grantedFolder_) {
        grantedFolder_ = folder;
        mostFiles_ = 0;
        mostBytes_ = 0;
    }
    // The first reads of what the folder has not held before are granted apart from the allowance.
    const long held = long(files.size());
    qint64 heldBytes = 0;
    for (const CalendarFileWork& work : files) {
        heldBytes += std::min(work.size, maxFileBytes);
    }
    if (held > mostFiles_ || heldBytes > mostBytes_) {
        const long double mib = static_cast<long double>(std::max<qint64>(0, heldBytes - mostBytes_)) / (1024.0L * 1024.0L);
        allowance_.grant(qint64(std::max(0L, held - mostFiles_)) * environment_.allowance.perNewFileNs +
                         static_cast<qint64>(mib * static_cast<long double>(environment_.allowance.perNewMiBNs)));
        mostFiles_ = std::max(mostFiles_, held);
        mostBytes_ = std::max(mostBytes_, heldBytes);
    }
    planOrder(files, read);
    if (keptJustLoaded_) {
        // The first read of a start with what the last reads gave: shown at once, and what needs the
        // reader read at once after.
        keptJustLoaded_ = false;
        readerRuns_ = 0;
        readAgainSoon_ = false;
        for (CalendarFileWork& work : files) {
            if (work.pending || work.work == CalendarFileWork::Work::events) {
                readAgainSoon_ = true;
            }
            if (work.pending) {
                waitForNextRead(work, read);
            }
        }
    } else {
        runJobs(files, read);
    }
    // What the kept events take changes only with what a read takes in or carries on, and with the
    // files it keeps.
    long kept = 0;
    for (const CalendarFileWork& work : files) {
        const auto it = files_.constFind(work.path);
        kept += it != files_.constEnd() && it->lastRead == read.number && it->kind == FileEntry::Kind::read ? 1 : 0;
    }
    if (read.keptTouched || kept != keptFilesAtBounds_) {
        applyKeptBounds(files, read);
        keptFilesAtBounds_ = kept;
    }
    std::vector<CalendarOccurrence> all = collect(files, read, earliestOnly);
    finishRead(folder, files, read);
    saveKept(folder, read);
    return all;
}

// What the reads before this start gave, once: used as this start's own when it was read in the
// same folder and zone (each file is then looked at as at any read).
void CalendarFolderStore::loadKept(const QString& folder) {
    if (keptLoaded_ || environment_.keptFile.isEmpty()) {
        return;
    }
    keptLoaded_ = true;
    std::optional<CalendarEventCache::Contents> kept = CalendarEventCache::load(environment_.keptFile);
    if (!kept || kept->folder != folder || kept->zone != filesZone_ || !files_.isEmpty()) {
        return;
    }
    const QString root = folder + QLatin1Char('/');
    for (auto it = kept->files.begin(); it != kept->files.end(); ++it) {
        if (!it.key().startsWith(root) || it->size > maxFileBytes) {
            continue;  // not a file this folder's walk can reach
        }
        mostBytes_ += it->size;
        files_.insert(it.key(), std::move(it.value()));
    }
    grantedFolder_ = folder;
    mostFiles_ = long(files_.size());
    keptChanged_ = false;
    keptJustLoaded_ = !files_.isEmpty();
}

void CalendarFolderStore::saveKept(const QString& folder, const ReadState& read) {
    if (environment_.keptFile.isEmpty() || !keptChanged_ || read.isCancelled()) {
        return;
    }
    const qint64 now = clockNs_();
    if (keptSavedAtNs_ >= 0 && now - keptSavedAtNs_ < keptSaveEveryNs) {
        return;
    }
    CalendarEventCache::Contents contents;
    contents.folder = folder;
    contents.zone = read.zone;
    contents.files = files_;  // shared, not copied
    if (CalendarEventCache::save(environment_.keptFile, contents)) {
        keptChanged_ = false;
        keptSavedAtNs_ = now;
    }
}

// What changed since the last read, as the folders' watches tell it. Where a watch is missing or
// lost changes, the folder is listed and its files looked at; each read also lists the folders and
// looks at the files of its turn of the rolling check.
void CalendarFolderStore::takeWatchChanges() {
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
}

std::vector<CalendarFileWork> CalendarFolderStore::walkFiles(const QString& folder, ReadState& read,
                                                             QStringList* watched) {
    std::vector<CalendarFileWork> files;
    QStringList filePaths;
    QStringList folders;
    const VisitFile visit = [&](FolderHandle& at, const ListedEntry& file, Known known, bool listedNow) {
        if (watched != nullptr) {
            filePaths.append(file.path);
        }
        if (!read.isCancelled()) {
            visitFile(at, file, known, listedNow, read, files);
        }
    };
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
    return files;
}

// What a file needs: its kept entry as it is (unchanged, and read for a window that holds this
// one), or a read of the whole file.
void CalendarFolderStore::visitFile(FolderHandle& at, const ListedEntry& file, Known known, bool listedNow,
                                    ReadState& read, std::vector<CalendarFileWork>& files) {
    const QString& path = file.path;
    // Its state now: as listed, or looked at when a kept entry needs it, or from the opened file.
    bool looked = file.looked && listedNow;
    struct stat state {};
    if (looked) {
        state.st_dev = file.device;
        state.st_ino = file.inode;
        state.st_size = file.size;
        state.st_mtim.tv_sec = file.modifiedNs / 1000000000;
        state.st_mtim.tv_nsec = file.modifiedNs % 1000000000;
        state.st_ctim.tv_sec = file.changedNs / 1000000000;
        state.st_ctim.tv_nsec = file.changedNs % 1000000000;
        state.st_mode = file.mode;
    }
    CalendarFileWork work;
    work.path = path;
    work.name = file.name;
    if (auto it = files_.find(path); it != files_.end() && known != Known::changed && !it->stale) {
        FileEntry& entry = *it;
        if (known == Known::unknown && !looked) {
            if (::fstatat(at.get(), file.name.constData(), &state, AT_SYMLINK_NOFOLLOW) != 0) {
                return;  // gone since the listing
            }
            looked = true;
        }
        const bool same = known == Known::unchanged ||
                          (S_ISREG(state.st_mode) && entry.device == state.st_dev && entry.inode == state.st_ino &&
                           entry.size == qint64(state.st_size) && entry.modifiedNs == timeNs(state.st_mtim) &&
                           entry.changedNs == timeNs(state.st_ctim));
        work.size = entry.size;
        if (same && entry.kind != FileEntry::Kind::read) {
            entry.lastRead = read.number;  // left out until it changes
            files.push_back(std::move(work));
            return;
        }
        // Occurrences let go for the kept bounds come back once there is room again for them.
        const bool cutBack = std::isfinite(entry.cutFrom) && roomForCut_;
        if (same && !cutBack && entry.windowStart <= read.windowStart && entry.windowEnd >= read.windowEnd) {
            planEvents(work, entry, read);
            if (work.work != CalendarFileWork::Work::whole) {
                entry.lastRead = read.number;
                files.push_back(std::move(work));
                return;
            }
        }
    }
    if (!looked && file.mode != 0 && S_ISREG(file.mode)) {
        if (::fstatat(at.get(), file.name.constData(), &state, AT_SYMLINK_NOFOLLOW) != 0) {
            return;  // gone since the listing
        }
        looked = true;
    }
    const mode_t mode = looked ? state.st_mode : file.mode;
    if (S_ISLNK(mode)) {
        return;  // replaced by a link since the listing: never followed
    }
    if (S_ISREG(mode)) {
        work.work = CalendarFileWork::Work::whole;
        work.size = qint64(state.st_size);
        work.pending = true;
        for (FolderHandle* up = &at; up != nullptr && up->name != nullptr; up = up->parent) {
            work.folders.prepend(QByteArray(up->name));
        }
        files.push_back(std::move(work));
        return;
    }
    DataFileRead data;
    data.status = S_ISDIR(mode) ? DataFileRead::Status::directory : DataFileRead::Status::notRegular;
    ++read.leftOutUnlisted;
    logOnce(path + QStringLiteral("|skipped|") + QString::number(int(data.status)),
            QString::fromUtf8(calendartexts::fileSkippedLog) + data.reason(path, maxFileBytes));
}

// A kept file's events: kept, carried on along their beat, read again alone when their kept
// occurrences ran out, or left out when they can't be followed. The whole file is read again when
// the clock went back.
void CalendarFolderStore::planEvents(CalendarFileWork& work, FileEntry& entry, ReadState& read) {
    for (std::size_t i = 0; i < entry.kept.size(); ++i) {
        KeptEvent& event = entry.kept[i];
        if (event.leftOut) {
            continue;
        }
        if (event.windowStart > read.windowStart) {
            work.work = CalendarFileWork::Work::whole;
            work.events.clear();
            return;
        }
        if (!event.result.capped || read.windowStart < event.result.cappedFrom) {
            continue;
        }
        if (std::optional<IcsEventResult> next =
                EventBeat::continued(event.result, read.windowStart, read.readEnd.secondsSinceReference)) {
            event.result = std::move(*next);  // carried on along its beat, with no reader
            event.windowStart = read.windowStart;
            read.keptTouched = true;
        } else if (event.result.source.isEmpty() || event.result.cappedFrom - event.windowStart < minFollowSeconds) {
            leaveOut(work.path, entry, event);
            read.keptTouched = true;
        } else {
            work.events.push_back(i);
        }
    }
    work.work = work.events.empty() ? CalendarFileWork::Work::kept : CalendarFileWork::Work::events;
}

qint64 CalendarFolderStore::mostFor(qint64 bytes) const {
    return std::min(environment_.budget.forBytes(bytes), std::max<qint64>(1, environment_.allowance.burstNs));
}

// The files to read whole, in the order they go to the reader, each with the tries it had.
void CalendarFolderStore::planOrder(std::vector<CalendarFileWork>& files, ReadState& read) {
    std::vector<CalendarReadPlan::Candidate> candidates;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < files.size(); ++i) {
        CalendarFileWork& work = files[i];
        if (work.work != CalendarFileWork::Work::whole) {
            continue;
        }
        const auto cut = cut_.constFind(work.path);
        work.tries = cut != cut_.constEnd() && cut->size == work.size ? cut->tries : 0;
        candidates.push_back(candidate(work));
        index.push_back(i);
    }
    for (std::size_t k : CalendarReadPlan::order(candidates)) {
        read.order.push_back(index[k]);
    }
}

// Opens a file to read whole again by name from the granted folder, never through a link.
bool CalendarFolderStore::open(CalendarFileWork& work, ReadState& read) {
    if (work.opened) {
        return true;
    }
    work.opened = true;
    int at = ::open(QFile::encodeName(grantedFolder_).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    for (const QByteArray& inner : work.folders) {
        const int next = at < 0 ? -1 : ::openat(at, inner.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (at >= 0) {
            ::close(at);
        }
        at = next;
    }
    work.data = at >= 0 ? readLookedAtDataFile(at, work.name.constData(), maxFileBytes) : DataFileRead{};
    if (!work.data.ok()) {
        if (work.data.status != DataFileRead::Status::missing) {
            ++read.leftOutUnlisted;
            logOnce(work.path + QStringLiteral("|skipped|") + QString::number(int(work.data.status)),
                    QString::fromUtf8(calendartexts::fileSkippedLog) + work.data.reason(work.path, maxFileBytes));
        }
        if (at >= 0) {
            ::close(at);
        }
        work.pending = false;
        work.data = {};
        return false;
    }
    // Its status change time, from the file that was read (same identity, size and time); none when
    // it changed since, so that it is read again.
    struct stat now {};
    if (::fstatat(at, work.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
        now.st_dev == work.data.device && now.st_ino == work.data.inode && qint64(now.st_size) == work.data.size &&
        timeNs(now.st_mtim) == work.data.modifiedNs) {
        work.changedNs = timeNs(now.st_ctim);
    }
    ::close(at);
    work.size = work.data.size;
    const auto cut = cut_.constFind(work.path);
    const QString identity =
        identityOf(work.data.device, work.data.inode, work.data.size, work.data.modifiedNs, work.changedNs);
    work.tries = cut != cut_.constEnd() && cut->identity == identity ? cut->tries : 0;
    return true;
}

// What the plan knows of a file to read whole: what it gave before, or how far a cut try got.
CalendarReadPlan::Candidate CalendarFolderStore::candidate(const CalendarFileWork& work) const {
    CalendarReadPlan::Candidate c;
    c.bytes = work.size;
    if (work.tries > 0) {
        c.standing = CalendarReadPlan::Standing::cut;
        const auto cut = cut_.constFind(work.path);
        c.costNs = cut != cut_.constEnd() ? cut->likelyNs : CalendarReadPlan::unknownCost;
    } else if (const auto it = files_.constFind(work.path);
               it != files_.constEnd() && it->kind == FileEntry::Kind::read) {
        c.standing = CalendarReadPlan::Standing::known;
        c.sinceNs = it->modifiedNs;  // as it was before this change
        c.costNs = it->costNs;
    }
    c.tieKey = qHash(work.path);  // neither walk nor name order
    return c;
}

// Run after run: the files read whole in their planned order with their slices (at most
// `maxRunBytes` of text a run), then the events read again alone; a file cut short at its slice has
// all it may get in a later run, once the allowance holds what it is likely to cost. What is not
// read waits for a later read.
void CalendarFolderStore::runJobs(std::vector<CalendarFileWork>& files, ReadState& read) {
    readerRuns_ = 0;
    readAgainSoon_ = false;
    const calendarreader::Request request{read.start, read.readEnd, read.zone, environment_.email};
    bool eventsSent = false;
    QElapsedTimer wall;
    wall.start();
    for (int run = 0; run < maxRunsPerRead && !read.isCancelled(); ++run) {
        if (run > 0 && wall.nsecsElapsed() > readWallNs) {
            readAgainSoon_ = true;  // what was found is shown; the rest at the next read, at once
            break;
        }
        std::vector<CalendarJob> jobs;
        std::vector<std::pair<std::size_t, std::optional<std::size_t>>> owners;  // file, and event
        // The files whose slice `available` holds, in the planned order (with `cutOnly`, only files cut
        // short whose likely cost is known), at most `maxRunBytes` of them. A file is read from disk
        // only when the allowance holds its slice, so that waiting costs no more than the walk.
        const auto gather = [&](qint64 available, bool cutOnly) {
            qint64 runBytes = 0;
            for (std::size_t i : read.order) {
                CalendarFileWork& work = files[i];
                if (!work.pending || read.isCancelled() || (cutOnly && work.tries == 0)) {
                    continue;
                }
                if (runBytes > 0 && runBytes + work.size > maxRunBytes) {
                    break;  // in the next run
                }
                const qint64 most = mostFor(work.size);
                qint64 slice = 0;
                if (work.tries == 0) {
                    slice = CalendarReadPlan::slice(environment_.slices, candidate(work), most);
                } else {
                    const auto cut = cut_.constFind(work.path);
                    const qint64 likely = cut != cut_.constEnd() ? cut->likelyNs : CalendarReadPlan::unknownCost;
                    if (cutOnly) {
                        // Once, and no more than a few first slices: what a busy machine makes of an
                        // ordinary file, not what a costly one would take.
                        const qint64 few = CalendarReadPlan::retryMost(environment_.slices, candidate(work), most);
                        if (likely == CalendarReadPlan::unknownCost || cut->retried || likely > few) {
                            continue;
                        }
                        slice = std::min(CalendarReadPlan::nextTry(likely, few, available, cut->lastSliceNs), few);
                    } else {
                        slice = CalendarReadPlan::nextTry(likely, most, available,
                                                          cut != cut_.constEnd() ? cut->lastSliceNs : most);
                    }
                }
                if (slice <= 0 || slice > available) {
                    continue;
                }
                if (!open(work, read)) {
                    continue;
                }
                work.sliceNs = slice;
                if (cutOnly) {
                    cut_[work.path].retried = true;
                }
                runBytes += work.data.bytes.size();
                jobs.push_back({work.data.bytes, environment_.budget.forBytes(work.size), slice});
                owners.emplace_back(i, std::nullopt);
            }
        };
        // What the allowance holds; once it holds no more, files cut short that got well on their way
        // (an ordinary file on a busy machine) are tried again out of the retries' own allowance.
        CalendarCpuAllowance* paying = &allowance_;
        qint64 available = allowance_.availableNs();
        if (available > 0) {
            gather(available, false);
            if (!eventsSent) {  // the events read again alone, after the files' first tries
                eventsSent = true;
                for (std::size_t i = 0; i < files.size(); ++i) {
                    const auto it = files_.constFind(files[i].path);
                    if (files[i].work != CalendarFileWork::Work::events || it == files_.constEnd()) {
                        continue;
                    }
                    for (std::size_t e : files[i].events) {
                        const QByteArray& source = it->kept[e].result.source;
                        jobs.push_back({source, environment_.budget.forBytes(source.size()), 0});
                        owners.emplace_back(i, e);
                    }
                }
            }
        }
        if (jobs.empty()) {
            paying = &retries_;
            available = retries_.availableNs();
            if (available > 0) {
                gather(available, true);
            }
        }
        if (jobs.empty()) {
            break;
        }
        std::vector<CalendarJobOutcome> outcomes = reader_.run(request, jobs, std::max<qint64>(available, 1), read.cancelled);
        paying->charge(reader_.cpuSpentNs());
        readerRuns_ += reader_.runsStarted();
        if (reader_.lastFailure() != CalendarReaderFailure::none) {
            read.failure = reader_.lastFailure();
        }
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            CalendarFileWork& work = files[owners[j].first];
            takeAnswer(work, owners[j].second, outcomes[j], read);
            if (!owners[j].second) {
                work.data = {};  // a run's texts are in memory once, and only for their run
                work.opened = false;
            }
        }
        jobs.clear();
        outcomes.clear();
        const bool again =
            std::any_of(files.begin(), files.end(), [](const CalendarFileWork& work) { return work.pending; });
        if (!again || read.failure != CalendarReaderFailure::none) {
            break;
        }
    }
    for (CalendarFileWork& work : files) {
        if (work.pending) {
            waitForNextRead(work, read, read.failure == CalendarReaderFailure::none);
        }
        work.data = {};
    }
}

// The one place where what the reader gave for a file, or for one of its events, is taken in.
void CalendarFolderStore::takeAnswer(CalendarFileWork& work, std::optional<std::size_t> event,
                                     CalendarJobOutcome& outcome, ReadState& read) {
    if (event) {
        takeEventAnswer(work, *event, outcome, read);
    } else {
        takeFileAnswer(work, outcome, read);
    }
}

void CalendarFolderStore::takeFileAnswer(CalendarFileWork& work, CalendarJobOutcome& outcome, ReadState& read) {
    using Status = CalendarJobOutcome::Status;
    const DataFileRead& data = work.data;
    const QString identity = identityOf(data.device, data.inode, data.size, data.modifiedNs, work.changedNs);
    work.pending = false;
    if (outcome.status == Status::deferred && outcome.sliced &&
        !CalendarReadPlan::lastTry(work.sliceNs, mostFor(work.size))) {
        // Cut short at its slice: behind the others, with all it may get once the allowance holds
        // what it is likely to cost, in this read or a later one.
        ++work.tries;
        const int events = int(std::min<qsizetype>(data.bytes.count("BEGIN:VEVENT"), calendarreader::maxEventIndex));
        qint64 likely = CalendarReadPlan::likelyCost(outcome.cpuNs, outcome.answered, events);
        const auto before = cut_.constFind(work.path);
        if (before != cut_.constEnd() && before->identity == identity && before->likelyNs != CalendarReadPlan::unknownCost) {
            likely = likely == CalendarReadPlan::unknownCost ? before->likelyNs : std::max(likely, before->likelyNs);
        }
        // Not nearly done at all it was given: it is likely to cost more than that.
        likely = likely == CalendarReadPlan::unknownCost ? likely : std::max(likely, outcome.cpuNs + outcome.cpuNs / 2);
        const bool retried = before != cut_.constEnd() && before->identity == identity && before->retried;
        cut_.insert(work.path, {identity, work.size, work.tries, likely, retried, work.sliceNs});
        work.pending = !read.isCancelled();
        return;
    }
    if (outcome.status == Status::unanswered || (outcome.status == Status::deferred && !outcome.sliced)) {
        // What it gave before stands until it is read; with a failing reader it is not the
        // allowance it waits for.
        waitForNextRead(work, read, outcome.status == Status::deferred);
        return;
    }
    ++read.parsed;
    read.keptTouched = true;
    cut_.remove(work.path);
    FileEntry entry;
    entry.device = data.device;
    entry.inode = data.inode;
    entry.size = data.size;
    entry.modifiedNs = data.modifiedNs;
    entry.changedNs = work.changedNs;
    entry.windowStart = read.windowStart;
    entry.windowEnd = read.readEnd.secondsSinceReference;
    entry.lastRead = read.number;
    entry.costNs = outcome.cpuNs;
    keptChanged_ = true;
    // Cut short at all it may get is past what the calendar can spend on it.
    if (outcome.status == Status::tooCostly || outcome.status == Status::deferred) {
        entry.kind = FileEntry::Kind::tooCostly;
        logOnce(work.path + QStringLiteral("|costly|") + identity,
                QString::fromUtf8(calendartexts::fileTooCostlyLog) + work.path);
    } else {
        logNotes(work.path, identity, outcome.events.notes);
        if (!outcome.events.ok) {
            entry.kind = FileEntry::Kind::unreadable;
            logOnce(work.path + QStringLiteral("|unreadable|") + identity,
                    QString::fromUtf8(calendartexts::fileSkippedLog) + work.path + QStringLiteral(": ") +
                        outcome.events.error);
        } else {
            entry.events = outcome.events.eventCount;
            entry.kept.reserve(outcome.events.events.size());
            // The texts kept to read events again take no more than the file itself.
            qint64 sources = 0;
            for (IcsEventResult& event : outcome.events.events) {
                sources += event.source.size();
                if (sources > data.size) {
                    sources -= event.source.size();
                    event.source.clear();
                }
                entry.kept.push_back({std::move(event), read.windowStart});
            }
        }
    }
    outcome.events = {};
    // A read cancelled part way, or a file that changed while it was read, is not kept.
    if (!read.isCancelled() && data.bytes.size() == data.size) {
        files_.insert(work.path, std::move(entry));
    }
}

void CalendarFolderStore::takeEventAnswer(CalendarFileWork& work, std::size_t index, CalendarJobOutcome& outcome,
                                          ReadState& read) {
    using Status = CalendarJobOutcome::Status;
    if (outcome.status == Status::unanswered || outcome.status == Status::deferred) {
        return;  // tried again at the next read
    }
    ++read.readAgain;
    read.keptTouched = true;
    auto it = files_.find(work.path);
    if (it == files_.end() || index >= it->kept.size()) {
        return;
    }
    KeptEvent& kept = it->kept[index];
    if (outcome.status == Status::tooCostly) {
        const QString identity = identityOf(it->device, it->inode, it->size, it->modifiedNs, it->changedNs);
        logOnce(work.path + QStringLiteral("|costly-event|") + identity + kept.result.occurrences.front().title,
                QString::fromUtf8(calendartexts::eventTooCostlyLog).arg(kept.result.occurrences.front().title, work.path));
        leaveOut(work.path, *it, kept, false);
    keptChanged_ = true;
        return;
    }
    const IcsFileEvents& events = outcome.events;
    const int keptIndex = kept.result.index;
    if (events.ok && !events.events.empty() && events.events.front().index == 0) {
        kept.result = events.events.front();
        kept.result.index = keptIndex;
    } else {
        // No more occurrences: none until its file changes.
        kept.result.capped = false;
        kept.result.source.clear();
        kept.result.occurrences.clear();
    }
    kept.windowStart = read.windowStart;
    keptChanged_ = true;
}

// A file whose read waits for a later one: what it gave before stands, and it is read again then
// whatever the watches say; one that gave nothing yet waits with nothing to show (not left out).
void CalendarFolderStore::waitForNextRead(CalendarFileWork& work, ReadState& read, bool forAllowance) {
    work.pending = false;
    work.waits = true;
    if (auto it = files_.find(work.path); it != files_.end()) {
        it->lastRead = read.number;
        it->stale = true;
    } else if (forAllowance) {
        if (read.waiting++ == 0) {
            read.firstWaiting = work.path;
        }
    }
}

// What the kept events of the files this read keeps take, against the folder's kept bounds: the
// latest occurrences of the whole folder go, from whichever files they come.
void CalendarFolderStore::applyKeptBounds(std::vector<CalendarFileWork>& files, ReadState& read) {
    std::vector<CalendarKeptBounds::Item> items;
    std::vector<FileEntry*> entries;
    for (const CalendarFileWork& work : files) {
        const auto it = files_.find(work.path);
        if (it == files_.end() || it->lastRead != read.number || it->kind != FileEntry::Kind::read) {
            continue;
        }
        entries.push_back(&*it);
        for (const KeptEvent& event : it->kept) {
            qint64 chars = 0;
            if (!event.result.occurrences.empty()) {
                // One title and place an event: its occurrences share them.
                chars = event.result.occurrences.front().title.size() + event.result.occurrences.front().location.size();
            }
            for (const CalendarOccurrence& o : event.result.occurrences) {
                items.push_back({o.start ? o.start->secondsSinceReference : 0.0, chars});
                chars = 0;
            }
        }
    }
    const double cut = environment_.kept.cutFrom(std::move(items));
    long occurrences = 0;
    qint64 chars = 0;
    for (FileEntry* entry : entries) {
        for (KeptEvent& event : entry->kept) {
            std::vector<CalendarOccurrence>& kept = event.result.occurrences;
            const auto from = std::find_if(kept.begin(), kept.end(), [cut](const CalendarOccurrence& o) {
                return o.start && o.start->secondsSinceReference >= cut;
            });
            if (from != kept.end()) {
                kept.erase(from, kept.end());
                entry->cutFrom = std::min(entry->cutFrom, cut);
                keptChanged_ = true;
            }
            occurrences += long(kept.size());
            if (!kept.empty()) {
                chars += kept.front().title.size() + kept.front().location.size();
            }
        }
    }
    if (std::isfinite(cut)) {
        logOnce(QStringLiteral("|kept-bound|") + QString::number(qint64(cut) / 86400),
                QString::fromUtf8(calendartexts::keptBoundLog)
                    .arg(environment_.kept.occurrences)
                    .arg(QDateTime::fromSecsSinceEpoch(qint64(Date{cut}.toUnix()), Qt::UTC).toString(Qt::ISODate)),
                true);
    }
    keptCutFrom_ = cut;
    for (const FileEntry* entry : entries) {
        keptCutFrom_ = std::min(keptCutFrom_, entry->cutFrom);
    }
    // Room for what was let go: a fifth of the bounds free, so that a folder that fills them is not
    // read again and again.
    roomForCut_ = !std::isfinite(cut) && occurrences < environment_.kept.occurrences / 5 * 4 &&
                  chars < environment_.kept.textChars / 5 * 4;
}

// This read's occurrences, in walk order. With `earliestOnly`: only those the snapshot may keep
// (CalendarEventSelection), so that a read's work after the reader is the same whatever number of
// occurrences the files keep; each series offers its first few and its first few still listed at
// the next read.
std::vector<CalendarOccurrence> CalendarFolderStore::collect(const std::vector<CalendarFileWork>& files,
                                                             ReadState& read, bool earliestOnly) {
    std::vector<CalendarOccurrence> all;
    const Date listedUntil = read.start.adding(CalendarEventSelection::listedForSeconds);
    CalendarEventSelection::Earliest earliest(listedUntil);
    const auto inside = [&read](const CalendarOccurrence& o) {
        const double s = o.start->secondsSinceReference;
        return o.end ? (s < read.windowEnd && o.end->secondsSinceReference > read.windowStart)
                     : (s < read.windowEnd && s >= read.windowStart);
    };
    qint64 sourcesKept = 0;
    for (const CalendarFileWork& work : files) {
        const auto it = files_.find(work.path);
        if (it == files_.end() || it->lastRead != read.number || it->kind != FileEntry::Kind::read) {
            continue;
        }
        for (KeptEvent& event : it->kept) {
            if (sourcesKept + event.result.source.size() > environment_.kept.sourceBytes) {
                event.result.source.clear();  // left out once its kept occurrences run out
                event.result.source.squeeze();
            }
            sourcesKept += event.result.source.size();
            const quint64 series = std::max<quint64>(1, qHashMulti(0, work.path, event.result.index));
            if (!earliestOnly) {
                const std::size_t from = all.size();
                appendInside(event.result.occurrences, read.windowStart, read.windowEnd, all);
                for (std::size_t i = from; i < all.size(); ++i) {
                    all[i].series = series;
                }
                continue;
            }
            // Its first few, and its first few still listed at the next read, so that rows stay
            // filled until then.
            int offered = 0;
            int lastingOffered = 0;
            for (const CalendarOccurrence& o : event.result.occurrences) {
                if (!inside(o)) {
                    continue;
                }
                const bool lasting = CalendarEventSelection::listedAt(o, listedUntil);
                if (offered < perSeriesOffered || (lasting && lastingOffered < perSeriesLasting)) {
                    CalendarOccurrence offer = o;
                    offer.series = series;
                    earliest.offer(offer);
                    ++offered;
                    lastingOffered += lasting ? 1 : 0;
                }
                if (offered >= perSeriesOffered && lastingOffered >= perSeriesLasting) {
                    break;
                }
            }
        }
    }
    return earliestOnly ? earliest.take() : all;
}

void CalendarFolderStore::finishRead(const QString& folder, const std::vector<CalendarFileWork>& files,
                                     ReadState& read) {
    Q_UNUSED(folder);
    int leftOut = read.leftOutUnlisted;
    for (const CalendarFileWork& work : files) {
        const auto it = files_.constFind(work.path);
        if (it != files_.constEnd() && it->lastRead == read.number &&
            (it->kind != FileEntry::Kind::read || it->leftOutEvents > 0)) {
            ++leftOut;
        }
    }
    // Waiting files: one line while they wait, not one a file.
    if (read.waiting > 0 && waitingFiles_ == 0) {
        ++waitingSpells_;
    }
    if (read.waiting > 0) {
        logOnce(QStringLiteral("|waiting|") + QString::number(waitingSpells_),
                QString::fromUtf8(calendartexts::filesWaitingLog).arg(read.waiting).arg(read.firstWaiting), true);
    }
    if (read.failure != CalendarReaderFailure::none && !read.isCancelled()) {
        const char* line = read.failure == CalendarReaderFailure::outsideProtocol ? calendartexts::readerOutsideProtocolLog
                           : read.failure == CalendarReaderFailure::hung          ? calendartexts::readerHungLog
                           : read.failure == CalendarReaderFailure::exited        ? calendartexts::readerExitedLog
                                                                                   : calendartexts::readerFailedLog;
        logOnce(QStringLiteral("|reader|") + QString::number(int(read.failure)) + environment_.reader.program,
                QString::fromUtf8(line) + environment_.reader.program);
    }
    if (files_.removeIf([&read](const auto& file) { return file.value().lastRead != read.number; }) > 0) {
        keptChanged_ = true;
    }
    if (!cut_.isEmpty()) {
        QSet<QString> seen;
        for (const CalendarFileWork& work : files) {
            seen.insert(work.path);
        }
        cut_.removeIf([&seen](const auto& cut) { return !seen.contains(cut.key()); });
    }
    // The reader ends with the read: never left idle, or ended and unreaped until the next read.
    reader_.release();
    parsedLastRead_ = read.parsed;
    eventsReadAgain_ = read.readAgain;
    leftOutFiles_ = leftOut;
    waitingFiles_ = read.waiting;
}

void CalendarFolderStore::logNotes(const QString& path, const QString& identity, const QStringList& notes) {
    // One line per reason: the first note of its kind and how many more there are.
    QHash<QString, std::pair<QString, int>> reasons;
    QStringList order;
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|[0-9][0-9,.]*"));
    for (const QString& note : notes) {
        const QString reason = QString(note).replace(quoted, QStringLiteral("_"));
        auto found = reasons.find(reason);
        if (found == reasons.end()) {
            reasons.insert(reason, {note, 0});
            order.append(reason);
        } else {
            ++found->second;
        }
    }
    for (const QString& reason : order) {
        const auto& [first, more] = reasons.value(reason);
        QString line = QString::fromUtf8(calendartexts::fileNoteLog) + path + QStringLiteral(": ") + first;
        if (more > 0) {
            line += QString::fromUtf8(calendartexts::moreNotesLog).arg(QLocale(QLocale::English).toString(more));
        }
        logOnce(path + QLatin1Char('|') + identity + QLatin1Char('|') + reason, line);
    }
}

void CalendarFolderStore::leaveOut(const QString& path, FileEntry& entry, KeptEvent& event, bool log) {
    if (log) {
        logOnce(path + QStringLiteral("|too-often|") + QString::number(entry.inode) + QLatin1Char(':') +
                    QString::number(entry.size) + QLatin1Char(':') + QString::number(entry.modifiedNs),
                QString::fromUtf8(calendartexts::eventsTooFrequentLog) + path);
    }
    event.leftOut = true;
    event.result.capped = false;
    event.result.source.clear();
    event.result.occurrences.clear();
    event.result.occurrences.shrink_to_fit();
    ++entry.leftOutEvents;
}

void CalendarFolderStore::logOnce(const QString& key, const QString& line, bool routine) {
    if (logged_.contains(key)) {
        return;
    }
    if (routine && routineLogged_ >= maxRoutineLines) {
        return;
    }
    if (logged_.size() >= maxLoggedLines) {
        if (logged_.size() == maxLoggedLines) {
            logged_.insert(QString());  // once: the set is full
            logLine(QString::fromUtf8(calendartexts::logFullLog));
        }
        return;
    }
    routineLogged_ += routine ? 1 : 0;
    logged_.insert(key);
    logLine(line);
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
        occurrences(*request.folder, request.now, windowEnd(request.now, zone), nullptr, request.cancelled.get(), true);
    snapshot.events = CalendarEventSelection::snapshotEvents(std::move(found), request.now, environment_.locale(), zone);
    snapshot.filesLeftOut = leftOutFiles_;
    snapshot.filesWaiting = waitingFiles_;
    outcome.readAgainSoon = readAgainSoon_;
    if (parsedLastRead_ > 0) {
        // Once the read's own texts and the reader's answers are gone, not before.
        returnFreeMemoryToSystem();
    }
    outcome.value = std::move(snapshot);
    return outcome;
}

} // namespace kestrevane
