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
#include "platform/FolderChangeWatch.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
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
    return Environment{currentClockLocale, currentClockTimeZone,
                       email == nullptr ? QString() : QString::fromLocal8Bit(email).trimmed(), reader};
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

std::vector<CalendarOccurrence> CalendarFolderStore::occurrences(const QString& folder, Date start, Date end,
                                                                 QStringList* watched,
                                                                 const std::atomic<bool>* cancelled, bool earliestOnly) {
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

    qint64 bytes = 0;
    int leftOut = 0;
    const char* bound = nullptr;  // the folder's bound that left files out
    const quint64 thisRead = ++reads_;
    // The files read whole (not read yet, or changed) in one read: as many as the allowance could
    // serve at the least a job costs, so that a read's own work follows from the allowance too.
    const qint64 available = allowance_.availableNs();
    qint64 wholeFilesLeft = available <= 0 ? 0 : std::max<qint64>(1, available / minJobCostNs);
    QStringList filePaths;
    if (watched != nullptr) {
        filePaths.reserve(files_.size());
    }
    // The files in walk order whose entries give this read's occurrences, and what goes to the
    // calendar reader: whole files (their entry is made from the outcome) and single events of
    // kept files.
    struct Visited {
        QString path;
        int job = -1;  // 0: read whole now, or -1: its kept entry
    };
    std::vector<Visited> visited;
    // What each job is: a whole file (its bytes as read) or one kept event of a file.
    struct JobInfo {
        QString path;
        std::optional<std::size_t> event;
        DataFileRead data;
        qint64 changedNs = 0;
    };
    std::vector<std::pair<CalendarJob, JobInfo>> fileJobs;
    // A file to read whole: its path, name, the folders from the granted one to it, and its size.
    struct Candidate {
        QString path;
        QByteArray name;
        QByteArrayList folders;
        qint64 size = 0;
    };
    std::vector<Candidate> candidates;
    std::vector<std::pair<CalendarJob, JobInfo>> eventJobs;
    int leftOutNow = 0;  // files left out in all or in part
    // A file whose read waits for the next one: what it gave before stands, and it is read again then
    // whatever the watches say; one that gave nothing yet counts as left out for now.
    const auto waitForNextRead = [&](const QString& path) {
        if (auto it = files_.find(path); it != files_.end()) {
            it->lastRead = thisRead;
            it->stale = true;
        } else {
            ++leftOutNow;
            logOnce(path + QStringLiteral("|waiting"), QString::fromUtf8(calendartexts::fileWaitingLog) + path);
        }
    };
    // A file of `size` bytes would pass the folder's bytes (then it is left out), else it counts.
    const auto pastBytes = [&](qint64 size) {
        if (size > maxFileBytes) {
            return false;  // skipped as too large, at no cost
        }
        if (bytes + size > maxFolderBytes) {
            ++leftOut;
            bound = "bytes";
            return true;
        }
        bytes += size;
        return false;
    };
    const auto budgetFor = [this](qint64 size) { return environment_.budget.forBytes(size); };
    const auto identityOf = [](const FileEntry& entry) {
        return QStringLiteral("%1:%2:%3:%4:%5")
            .arg(entry.device)
            .arg(entry.inode)
            .arg(entry.size)
            .arg(entry.modifiedNs)
            .arg(entry.changedNs);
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
            state.st_ctim.tv_sec = file.changedNs / 1000000000;
            state.st_ctim.tv_nsec = file.changedNs % 1000000000;
            state.st_mode = file.mode;
        }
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
                               entry.size == qint64(state.st_size) &&
                               entry.modifiedNs == qint64(state.st_mtim.tv_sec) * 1000000000 + state.st_mtim.tv_nsec &&
                               entry.changedNs == qint64(state.st_ctim.tv_sec) * 1000000000 + state.st_ctim.tv_nsec);
            if (same && entry.kind != FileEntry::Kind::read) {
                entry.lastRead = thisRead;  // unreadable or too costly until it changes: nothing to do
                ++leftOutNow;
                return;
            }
            if (same && entry.windowStart <= windowStart && entry.windowEnd >= windowEnd) {
                // Its events: kept, or read again alone when their kept occurrences ran out.
                std::vector<std::size_t> again;
                bool whole = false;
                for (std::size_t i = 0; i < entry.kept.size() && !whole; ++i) {
                    KeptEvent& event = entry.kept[i];
                    if (event.leftOut) {
                        continue;
                    }
                    if (event.windowStart > windowStart) {
                        whole = true;  // the clock went back
                    } else if (event.result.capped && windowStart >= event.result.cappedFrom) {
                        if (std::optional<IcsEventResult> next =
                                EventBeat::continued(event.result, windowStart, readEnd.secondsSinceReference)) {
                            event.result = std::move(*next);  // carried on along its beat, with no reader
                            event.windowStart = windowStart;
                        } else if (event.result.source.isEmpty() ||
                                   event.result.cappedFrom - event.windowStart < minFollowSeconds) {
                            leaveOut(path, entry, event);
                        } else {
                            again.push_back(i);
                        }
                    }
                }
                if (!whole) {
                    if (pastBytes(entry.size)) {
                        return;
                    }
                    for (std::size_t i : again) {
                        eventJobs.push_back({{entry.kept[i].result.source, budgetFor(entry.kept[i].result.source.size())},
                                             {path, i, {}, 0}});
                    }
                    entry.lastRead = thisRead;
                    visited.push_back({path, -1});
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
        if (looked && S_ISREG(mode) && pastBytes(qint64(state.st_size))) {
            return;
        }
        if (S_ISREG(mode)) {
            // Read after the walk, smallest first, as many as the allowance would serve.
            Candidate candidate{path, file.name, {}, qint64(state.st_size)};
            for (FolderHandle* up = &at; up != nullptr && up->name != nullptr; up = up->parent) {
                candidate.folders.prepend(QByteArray(up->name));
            }
            candidates.push_back(std::move(candidate));
            visited.push_back({path, 0});
            return;
        }
        DataFileRead data;
        data.status = S_ISDIR(mode) ? DataFileRead::Status::directory : DataFileRead::Status::notRegular;
        ++leftOutNow;
        logOnce(path + QStringLiteral("|skipped|") + QString::number(int(data.status)),
                QString::fromUtf8(calendartexts::fileSkippedLog) + data.reason(path, maxFileBytes));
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
    // The files to read whole, smallest first: those the allowance would serve are read (each
    // opened again by name from the granted folder, never through a link); the others wait, what
    // they gave before standing until then.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.size < b.size; });
    // A file an earlier read cut short for the allowance is read from disk only when the allowance
    // holds what it needs, so that waiting costs no more than the walk.
    qint64 heavyPlanned = 0;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const Candidate& candidate = candidates[c];
        if (qint64(c) >= wholeFilesLeft || (cancelled != nullptr && cancelled->load())) {
            waitForNextRead(candidate.path);
            continue;
        }
        if (cutByAllowance_.contains(candidate.path)) {
            const qint64 need = std::min(budgetFor(candidate.size), allowance_.rate().burstNs);
            if (heavyPlanned + need > available) {
                waitForNextRead(candidate.path);
                continue;
            }
            heavyPlanned += need;
        }
        int at = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        for (const QByteArray& inner : candidate.folders) {
            const int next = at < 0 ? -1 : ::openat(at, inner.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (at >= 0) {
                ::close(at);
            }
            at = next;
        }
        DataFileRead data = at >= 0 ? readLookedAtDataFile(at, candidate.name.constData(), maxFileBytes) : DataFileRead{};
        if (!data.ok()) {
            if (data.status != DataFileRead::Status::missing) {
                ++leftOutNow;
                logOnce(candidate.path + QStringLiteral("|skipped|") + QString::number(int(data.status)),
                        QString::fromUtf8(calendartexts::fileSkippedLog) + data.reason(candidate.path, maxFileBytes));
            }
            if (at >= 0) {
                ::close(at);
            }
            continue;
        }
        // Its status change time, from the file that was read (same identity, size and time);
        // none when it changed since, so that it is read again.
        struct stat now {};
        qint64 changedNs = 0;
        if (::fstatat(at, candidate.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
            now.st_dev == data.device && now.st_ino == data.inode && qint64(now.st_size) == data.size &&
            qint64(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec == data.modifiedNs) {
            changedNs = qint64(now.st_ctim.tv_sec) * 1000000000 + now.st_ctim.tv_nsec;
        }
        ::close(at);
        const qint64 size = data.size;
        fileJobs.push_back({{data.bytes, budgetFor(size)}, {candidate.path, std::nullopt, std::move(data), changedNs}});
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

    // What goes to the calendar reader, within the calendar's allowance: the files not read yet or
    // changed (smallest first), then events read again alone; then files an earlier read cut short
    // for the allowance, each only when the allowance holds its whole budget.
    const auto dataIdentity = [](const JobInfo& info) {
        return QStringLiteral("%1:%2:%3:%4:%5")
            .arg(info.data.device)
            .arg(info.data.inode)
            .arg(info.data.size)
            .arg(info.data.modifiedNs)
            .arg(info.changedNs);
    };
    std::vector<CalendarJob> jobs;
    std::vector<JobInfo> jobInfo;
    std::vector<std::pair<CalendarJob, JobInfo>> heavy;
    for (auto& [job, info] : fileJobs) {
        const auto cut = cutByAllowance_.constFind(info.path);
        if (cut != cutByAllowance_.constEnd() && *cut == dataIdentity(info)) {
            heavy.emplace_back(std::move(job), std::move(info));
        } else {
            jobs.push_back(std::move(job));
            jobInfo.push_back(std::move(info));
        }
    }
    for (auto& [job, info] : eventJobs) {
        jobs.push_back(std::move(job));
        jobInfo.push_back(std::move(info));
    }
    std::vector<CalendarJobOutcome> outcomes;
    readerRuns_ = 0;
    const calendarreader::Request readerRequest{start, readEnd, zone, environment_.email};
    const auto runJobs = [&](const std::vector<CalendarJob>& batch) {
        std::vector<CalendarJobOutcome> answered = reader_.run(readerRequest, batch, allowance_.availableNs(), cancelled);
        allowance_.charge(reader_.cpuSpentNs());
        readerRuns_ += reader_.runsStarted();
        return answered;
    };
    if (!jobs.empty()) {
        outcomes = runJobs(jobs);
    }
    if (!heavy.empty()) {
        // Each needs its whole budget, or the whole allowance where its budget is larger: one cut
        // short again with that much is past what the calendar can spend on it, and too costly.
        std::vector<CalendarJob> batch;
        qint64 planned = 0;
        const qint64 heavyAvailable = allowance_.availableNs();
        const std::size_t first = jobs.size();
        for (auto& [job, info] : heavy) {
            const qint64 need = std::min(job.cpuBudgetNs, allowance_.rate().burstNs);
            const bool fits = planned + need <= heavyAvailable;
            if (fits) {
                planned += need;
                batch.push_back(job);
            }
            jobs.push_back(std::move(job));
            jobInfo.push_back(std::move(info));
            CalendarJobOutcome waiting;
            waiting.status = CalendarJobOutcome::Status::deferred;
            outcomes.push_back(fits ? CalendarJobOutcome{} : waiting);
        }
        if (!batch.empty()) {
            std::vector<CalendarJobOutcome> answered = runJobs(batch);
            std::size_t next = 0;
            for (std::size_t j = first; j < outcomes.size(); ++j) {
                if (outcomes[j].status != CalendarJobOutcome::Status::deferred) {
                    outcomes[j] = std::move(answered[next++]);
                    if (outcomes[j].cut) {
                        outcomes[j].status = CalendarJobOutcome::Status::tooCostly;
                        outcomes[j].cut = false;
                    }
                }
            }
        }
    }
    const bool wasCancelled = cancelled != nullptr && cancelled->load();
    int parsed = 0;
    int again = 0;
    const auto logNotes = [&](const QString& path, const QString& identity, const QStringList& notes) {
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
    };
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        JobInfo& info = jobInfo[j];
        CalendarJobOutcome& outcome = outcomes[j];
        if (outcome.status == CalendarJobOutcome::Status::unanswered) {
            if (!wasCancelled) {
                const bool outside = reader_.lastFailure() == CalendarReaderChild::Failure::outsideProtocol;
                logOnce(QStringLiteral("|reader|") + (outside ? QStringLiteral("protocol|") : QString()) +
                            environment_.reader.program,
                        QString::fromUtf8(outside ? calendartexts::readerOutsideProtocolLog
                                                  : calendartexts::readerFailedLog) +
                            environment_.reader.program);
            }
        }
        if (outcome.status == CalendarJobOutcome::Status::unanswered ||
            outcome.status == CalendarJobOutcome::Status::deferred) {
            if (info.event) {
                continue;  // tried again at the next read
            }
            // Nothing new kept: what the file gave before stands until it is read.
            if (outcome.cut) {
                cutByAllowance_.insert(info.path, dataIdentity(info));
            }
            waitForNextRead(info.path);
            continue;
        }
        if (info.event) {
            ++again;
            auto it = files_.find(info.path);
            if (it == files_.end() || *info.event >= it->kept.size()) {
                continue;
            }
            KeptEvent& kept = it->kept[*info.event];
            if (outcome.status == CalendarJobOutcome::Status::tooCostly) {
                logOnce(info.path + QStringLiteral("|costly-event|") + identityOf(*it) + kept.result.occurrences.front().title,
                        QString::fromUtf8(calendartexts::eventTooCostlyLog).arg(kept.result.occurrences.front().title, info.path));
                leaveOut(info.path, *it, kept, false);
                continue;
            }
            const std::optional<IcsEventResult> first =
                outcome.events.ok && !outcome.events.events.empty() && outcome.events.events.front().index == 0
                    ? std::optional(outcome.events.events.front())
                    : std::nullopt;
            const int index = kept.result.index;
            if (first) {
                kept.result = *first;
                kept.result.index = index;
            } else {
                // No more occurrences: none until its file changes.
                kept.result.capped = false;
                kept.result.source.clear();
                kept.result.occurrences.clear();
            }
            kept.windowStart = windowStart;
            continue;
        }
        ++parsed;
        cutByAllowance_.remove(info.path);
        const DataFileRead& data = info.data;
        FileEntry entry;
        entry.device = data.device;
        entry.inode = data.inode;
        entry.size = data.size;
        entry.modifiedNs = data.modifiedNs;
        entry.changedNs = info.changedNs;
        entry.windowStart = windowStart;
        entry.windowEnd = readEnd.secondsSinceReference;
        entry.lastRead = thisRead;
        const QString identity = identityOf(entry);
        if (outcome.status == CalendarJobOutcome::Status::tooCostly) {
            entry.kind = FileEntry::Kind::tooCostly;
            logOnce(info.path + QStringLiteral("|costly|") + identity,
                    QString::fromUtf8(calendartexts::fileTooCostlyLog) + info.path);
        } else {
            logNotes(info.path, identity, outcome.events.notes);
            if (!outcome.events.ok) {
                entry.kind = FileEntry::Kind::unreadable;
                logOnce(info.path + QStringLiteral("|unreadable|") + identity,
                        QString::fromUtf8(calendartexts::fileSkippedLog) + info.path + QStringLiteral(": ") +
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
                    entry.kept.push_back({std::move(event), windowStart});
                }
            }
        }
        // A read cancelled part way, or a file that changed while it was read, is not kept.
        if (!wasCancelled && data.bytes.size() == data.size) {
            files_.insert(info.path, std::move(entry));
        }
    }

    // This read's occurrences, in walk order, within the folder's bound of events.
    std::vector<CalendarOccurrence> all;
    // With `earliestOnly`: the earliest short and long ones, by start and then walk order, so that
    // a read's work after the reader is the same whatever number of occurrences the files keep.
    struct Earliest {
        std::vector<std::pair<std::pair<double, std::size_t>, CalendarOccurrence>> kept;
        std::size_t most = 0;
        void offer(const CalendarOccurrence& o, std::size_t order) {
            const std::pair<double, std::size_t> key{o.start->secondsSinceReference, order};
            if (kept.size() < most) {
                kept.emplace_back(key, o);
                return;
            }
            auto latest = std::max_element(kept.begin(), kept.end(),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
            if (latest != kept.end() && key < latest->first) {
                *latest = {key, o};
            }
        }
    };
    Earliest shortOnes{{}, std::size_t(CalendarEventSelection::shortKept)};
    Earliest longOnes{{}, std::size_t(CalendarEventSelection::longKept)};
    std::size_t order = 0;
    std::vector<CalendarOccurrence> inside;
    long events = 0;
    long occurrencesKept = 0;
    qint64 charsKept = 0;
    qint64 sourcesKept = 0;
    for (const Visited& file : visited) {
        const auto it = files_.find(file.path);
        if (it == files_.end() || it->lastRead != thisRead) {
            continue;
        }
        if (file.job >= 0 && it->kind != FileEntry::Kind::read) {
            ++leftOutNow;  // read now: too costly or unreadable
        }
        if (it->kind != FileEntry::Kind::read) {
            continue;
        }
        if (it->leftOutEvents > 0) {
            ++leftOutNow;
        }
        if (events + it->events > maxFolderEvents) {
            ++leftOut;
            bound = "events";
            continue;
        }
        // What its kept events hold; past the folder's bounds of them, they are let go.
        long keptOccurrences = 0;
        qint64 keptChars = 0;
        for (const KeptEvent& event : it->kept) {
            keptOccurrences += long(event.result.occurrences.size());
            if (!event.result.occurrences.empty()) {
                // One title and place an event: its occurrences share them.
                keptChars += event.result.occurrences.front().title.size() + event.result.occurrences.front().location.size();
            }
        }
        if (it->pastKeptBound || occurrencesKept + keptOccurrences > environment_.kept.occurrences ||
            charsKept + keptChars > environment_.kept.textChars) {
            if (!it->pastKeptBound) {
                it->pastKeptBound = true;
                it->kept.clear();
                it->kept.shrink_to_fit();
            }
            ++leftOut;
            bound = "kept";
            continue;
        }
        occurrencesKept += keptOccurrences;
        charsKept += keptChars;
        for (KeptEvent& event : it->kept) {
            if (sourcesKept + event.result.source.size() > environment_.kept.sourceBytes) {
                event.result.source.clear();  // left out once its kept occurrences run out
                event.result.source.squeeze();
            }
            sourcesKept += event.result.source.size();
        }
        events += it->events;
        for (const KeptEvent& event : it->kept) {
            if (!earliestOnly) {
                appendInside(event.result.occurrences, windowStart, windowEnd, all);
                continue;
            }
            inside.clear();
            appendInside(event.result.occurrences, windowStart, windowEnd, inside);
            for (const CalendarOccurrence& o : inside) {
                (CalendarEventSelection::isLong(o.isAllDay, o.start, o.end) ? longOnes : shortOnes).offer(o, order++);
            }
        }
    }
    if (earliestOnly) {
        std::vector<std::pair<std::pair<double, std::size_t>, CalendarOccurrence>> chosen = std::move(shortOnes.kept);
        chosen.insert(chosen.end(), longOnes.kept.begin(), longOnes.kept.end());
        std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [key, o] : chosen) {
            all.push_back(std::move(o));
        }
    }
    if (leftOut > 0) {
        const QString what =
            std::strcmp(bound, "bytes") == 0    ? QString::fromUtf8(calendartexts::folderBytesBound).arg(maxFolderBytes / (1024 * 1024))
            : std::strcmp(bound, "events") == 0 ? QString::fromUtf8(calendartexts::folderEventsBound).arg(maxFolderEvents)
                                                : QString::fromUtf8(calendartexts::folderKeptBound)
                                                      .arg(environment_.kept.occurrences)
                                                      .arg(environment_.kept.textChars);
        logOnce(folder + QStringLiteral("|bound|") + what + QString::number(leftOut),
                QString::fromUtf8(calendartexts::folderBoundLog).arg(what).arg(leftOut));
    }
    files_.removeIf([thisRead](const auto& file) { return file.value().lastRead != thisRead; });
    if (!cutByAllowance_.isEmpty()) {
        QSet<QString> seen;
        for (const Visited& file : visited) {
            seen.insert(file.path);
        }
        cutByAllowance_.removeIf([&seen](const auto& cut) { return !seen.contains(cut.key()); });
    }
    parsedLastRead_ = parsed;
    leftOutFiles_ = leftOutNow + leftOut;
    eventsReadAgain_ = again;
    return all;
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

void CalendarFolderStore::logOnce(const QString& key, const QString& line) {
    if (logged_.contains(key)) {
        return;
    }
    if (logged_.size() >= maxLoggedLines) {
        if (logged_.size() == maxLoggedLines) {
            logged_.insert(QString());  // once: the set is full
            logLine(QString::fromUtf8(calendartexts::logFullLog));
        }
        return;
    }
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
    if (parsedLastRead_ > 0) {
        // Once the read's own texts and the reader's answers are gone, not before.
        returnFreeMemoryToSystem();
    }
    outcome.value = std::move(snapshot);
    return outcome;
}

} // namespace kestrevane
