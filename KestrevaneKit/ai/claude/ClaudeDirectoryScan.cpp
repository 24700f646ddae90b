/*
 * A scan turns a cache of per-log records and the state of the log folder into a new cache and
 * snapshot. claudeScan takes the hot logs from the cache summary, fingerprints folder times, and
 * walks the whole tree when that fingerprint differs from the previous one or a full scan is due;
 * otherwise quickRefresh looks at the hot logs alone. Both ways end in a ScanState, whose changed
 * flag later decides whether the old snapshot basis can be reused and whether there is something
 * to save. The summary has to be brought up to date together with the cache, since the next run
 * picks its hot logs from it.
 */
#include "ai/claude/ClaudeDirectoryScan.h"

#include "ai/LogFolderAccess.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "ai/claude/ClaudeLogReader.h"
#include "ai/claude/ClaudeParseCtx.h"
#include "ai/claude/ClaudeSnapshotBuilder.h"
#include "core/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane {

namespace {

// Cached times are compared with ==, so each source of a modification time has to convert in the
// same way; a rounding difference would make an unchanged log look rewritten. Unix time 978307200
// becomes 0 here.
double mtimeOf(const struct stat& st) {
    return Date::fromUnix(static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9)
        .secondsSinceReference;
}

// Does not follow a link in the last path piece, so a linked folder fails the S_ISDIR test of the
// caller.
bool lstatPath(const QString& path, struct stat& st) {
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Calls `visit(name, stat)` for every non-hidden entry of a directory (not following links),
// after `beforeStat(name)`.
template <typename Visit, typename BeforeStat>
bool listDirectory(const QString& folder, Visit visit, BeforeStat beforeStat) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // On success the stream owns the descriptor and closedir closes it; it is closed by hand only
    // when fdopendir fails.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;  // hidden, and "." and ".."
        }
        beforeStat(entry->d_name);
        struct stat st {};
        // Looked up relative to the open descriptor, so the entry comes from the directory that
        // was opened even if its path is renamed meanwhile. An entry deleted since readdir is
        // skipped, although beforeStat has already run for it.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        visit(QFile::decodeName(entry->d_name), st);
    }
    ::closedir(dir);
    return true;
}

template <typename Visit>
bool listDirectory(const QString& folder, Visit visit) {
    return listDirectory(folder, visit, [](const char*) {});
}

// Tells whether the recorded part of a log can still be relied on: same inode, not shrunk, and at
// equal size also the same time. With 500 bytes recorded, 800 now is valid (appended), 400 is not,
// and 500 with another time is not (rewritten in place).
bool entryStillValid(const ClaudeFileAgg& entry, const ClaudeFileStat& stat) {
    return entry.inode == stat.inode && stat.size >= entry.size && (stat.size != entry.size || stat.mtime == entry.mtime);
}

// What either kind of refresh hands to claudeScan. A full scan leaves `touched` empty, because its
// summary is rebuilt from the whole cache.
struct ScanState {
    ClaudeCache cache;
    std::optional<QString> currentFile;
    bool changed = false;
    std::vector<QString> touched;  // logs read or dropped by a quick refresh
};

// Moves the entries of unchanged logs over from `starting` (their nodes, without copying) and reads
// the others; what is left in `starting` is dropped by the caller.
ScanState fullScan(ClaudeCache& starting, const QString& projects, ClaudeParseCtx& ctx) {
    std::vector<ClaudeFileStat> logs =
        claudeListLogs(projects, ctx.now.adding(-kClaudeLogAgeWindow), ctx.cancel);
    // Oldest first, so older logs are read before newer ones; equal times keep their listing
    // order.
    std::stable_sort(logs.begin(), logs.end(), [](const ClaudeFileStat& a, const ClaudeFileStat& b) { return a.mtime < b.mtime; });
    // Taken before the loop, because extracting entries shrinks `starting`.
    const std::size_t startingSize = starting.size();

    ScanState state;
    // Before the first read, the ids of every log whose entry is still valid count as seen; a
    // walk that reads nothing never gathers them. The entries moved over so far were unchanged.
    ClaudeSeenIDs seen;
    bool seenGathered = false;
    // Runs its body once, right before the first read. Entries that are no longer valid are left
    // out: such a log is read again from the start, and its own old ids would make its lines look
    // like repeats. An entry already moved is found in state.cache instead of `starting`.
    const auto gatherSeen = [&] {
        if (seenGathered) {
            return;
        }
        seenGathered = true;
        for (const ClaudeFileStat& stat : logs) {
            if (auto it = starting.find(stat.path); it != starting.end()) {
                if (entryStillValid(it->second, stat)) {
                    seen.accepted.insert(it->second.ids.begin(), it->second.ids.end());
                }
            } else if (auto moved = state.cache.find(stat.path); moved != state.cache.end()) {
                seen.accepted.insert(moved->second.ids.begin(), moved->second.ids.end());
            }
        }
    };

    double newest = std::numeric_limits<double>::lowest();
    for (const ClaudeFileStat& stat : logs) {
        // Logs not reached by then stay behind in `starting` and are lost from the result, which
        // is why claudeScan does not save after a cancellation.
        if (ctx.isCancelled()) {
            break;
        }
        auto it = starting.find(stat.path);
        const ClaudeFileAgg* entry = it != starting.end() ? &it->second : nullptr;
        if (entry && entry->inode == stat.inode && entry->size == stat.size && entry->mtime == stat.mtime) {
            // Moves the map node itself, so the record and its ids are not copied.
            state.cache.insert(starting.extract(it));
        } else if (entry && entry->inode == stat.inode && stat.size > entry->size) {
            gatherSeen();
            // The old entry stays in `starting` while the appended part is read, and the result
            // goes into the new cache.
            state.cache[stat.path] = claudeReadAppended(*entry, stat, seen, ctx);
            state.changed = true;
        } else {
            // Reached for a log without an entry, with another inode, with fewer bytes, or with
            // the same size and another time. Nothing recorded can be continued, so it is read as
            // new.
            gatherSeen();
            state.cache[stat.path] = claudeReadNewFile(stat, seen, ctx);
            state.changed = true;
        }
        // Strictly newer, so among equal times the first listed wins: with 10, 20, 20 the second
        // log becomes the current one.
        if (stat.mtime > newest) {
            newest = stat.mtime;
            state.currentFile = stat.path;
        }
    }
    // Catches logs that were only dropped, by deletion or age: five entries at the start and four
    // moved over would otherwise count as no change. Added logs have set the flag already.
    if (state.cache.size() != startingSize) {
        state.changed = true;
    }
    return state;
}

// Updates the cache in place without listing a folder. New logs are left to the full scan, which
// the changed time of their folder brings about through the fingerprint. The current log is kept
// as given, or cleared when it is gone; no other is chosen here.
ScanState quickRefresh(ClaudeCache starting, const std::optional<QString>& currentFile,
                       const std::vector<QString>& hot, const QString& projects, ClaudeParseCtx& ctx) {
    ScanState state;
    state.cache = std::move(starting);
    state.currentFile = currentFile;
    for (const QString& path : hot) {
        if (ctx.isCancelled()) {
            break;
        }
        const std::optional<LogFileInfo> info = statRegularLogFile(path);
        if (!info) {
            // The path may have no entry, since claudeHotFiles adds the current log whether or not
            // it is cached.
            if (state.cache.erase(path) != 0) {
                state.touched.push_back(path);
            }
            if (state.currentFile == path) {
                state.currentFile.reset();
            }
            state.changed = true;
            continue;
        }
        ClaudeFileStat stat{path, static_cast<std::int64_t>(info->size), info->mtime, info->inode,
                            claudeProjectSlug(path, projects)};
        auto it = state.cache.find(path);
        if (it != state.cache.end() && it->second.inode == stat.inode && it->second.size == stat.size &&
            it->second.mtime == stat.mtime) {
            continue;
        }
        // Pointers to the other logs' ids spare copying them for each read. They point into
        // state.cache, so they serve this one read and are cleared before the cache is written to.
        ClaudeSeenIDs seen;
        for (const auto& [otherPath, other] : state.cache) {
            if (otherPath != path && !other.ids.empty()) {
                seen.borrowed.push_back(&other.ids);
            }
        }
        ClaudeFileAgg result;
        // Unchanged logs were passed over above, so this comes down to the same inode and more
        // bytes: 500 grown to 800 is continued, while 500 with a new time is read from the start.
        if (it != state.cache.end() && it->second.inode == stat.inode && it->second.size <= stat.size &&
            !(it->second.size == stat.size && it->second.mtime != stat.mtime)) {
            result = claudeReadAppended(it->second, stat, seen, ctx);
        } else {
            result = claudeReadNewFile(stat, seen, ctx);
        }
        seen.borrowed.clear();
        // Stored only now, because claudeReadAppended still needed the old entry.
        state.cache[path] = std::move(result);
        state.touched.push_back(path);
        state.changed = true;
    }
    return state;
}

// The path breaks ties, so the order does not depend on how the cache is iterated and equal
// summaries compare equal.
bool newerFirst(const std::pair<QString, double>& a, const std::pair<QString, double>& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
}

double hotCutoff(Date now) { return now.secondsSinceReference - kClaudeHotWindow; }

// The summary handed in, brought up to the logs a quick refresh read or dropped.
void updateSummary(ClaudeCacheSummary& summary, const ClaudeCache& cache, const std::vector<QString>& touched) {
    if (touched.empty()) {
        return;
    }
    for (const QString& path : touched) {
        // The old pair goes first, so a path appears at most once; a log that was dropped from the
        // cache is not added back.
        std::erase_if(summary.recent, [&](const auto& item) { return item.first == path; });
        if (auto it = cache.find(path); it != cache.end()) {
            if (it->second.mtime >= summary.since) {
                summary.recent.emplace_back(path, it->second.mtime);
            }
            // Can only turn the flag on. Turning it off takes a look at all entries, which
            // claudeScan does after reading heads.
            summary.headsPending = summary.headsPending || it->second.truncated;
        }
    }
    std::sort(summary.recent.begin(), summary.recent.end(), newerFirst);
}

} // namespace

ClaudeCacheSummary claudeSummarizeCache(const ClaudeCache& cache, Date now) {
    ClaudeCacheSummary summary;
    summary.since = hotCutoff(now);
    for (const auto& [path, record] : cache) {
        if (record.mtime >= summary.since) {
            summary.recent.emplace_back(path, record.mtime);
        }
        summary.headsPending = summary.headsPending || record.truncated;
    }
    std::sort(summary.recent.begin(), summary.recent.end(), newerFirst);
    return summary;
}

QString claudeProjectsFolder(const QString& root) {
    return resolvedLogFolder(root, ExternalResourceKind::claudeFolder);
}

std::vector<QString> claudeHotFiles(const ClaudeCacheSummary& summary, const std::optional<QString>& currentFile,
                                    Date now) {
    const double cutoff = hotCutoff(now);
    std::vector<QString> paths;
    for (const auto& [path, mtime] : summary.recent) {
        // The limit is applied before the current log is added, so the result can hold 65 paths.
        if (mtime < cutoff || paths.size() >= kClaudeHotLimit) {
            break;  // newest first: the rest are older still
        }
        paths.push_back(path);
    }
    // The current log is kept even when it is older than the hot window, so that a quick refresh
    // still notices when it grows or disappears.
    if (currentFile && std::find(paths.begin(), paths.end(), *currentFile) == paths.end()) {
        paths.insert(paths.begin(), *currentFile);
    }
    return paths;
}

ClaudeFingerprint claudeFingerprintDirectories(const QString& projectsFolder, const std::vector<QString>& hotFiles,
                                               ClaudeProjectsWatch* watch) {
    ClaudeFingerprint fingerprint;
    // The stored folder times are reused without listing as long as the watch was set up for this
    // same folder and reports no change.
    if (watch && watch->valid && watch->projectsFolder == projectsFolder && !watch->watch.changed()) {
        fingerprint = watch->folders;
    } else {
        // Each folder is watched before it is looked at, so that no change between the two is missed.
        if (watch) {
            // Stays false if the listing fails, so the next run lists again and does not trust
            // folders from before the restart.
            watch->valid = false;
            watch->projectsFolder = projectsFolder;
            watch->watch.restart();
            watch->watch.watch(projectsFolder);
        }
        const QByteArray encodedFolder = QFile::encodeName(projectsFolder) + '/';
        const bool listed = listDirectory(
            projectsFolder,
            [&](const QString& name, const struct stat& st) {
                if (S_ISDIR(st.st_mode)) {
                    fingerprint[projectsFolder + QLatin1Char('/') + name] = mtimeOf(st);
                }
            },
            [&](const char* name) {
                // Called before the entry's type is known, so plain files in the projects folder
                // are handed to the watch too.
                if (watch) {
                    watch->watch.watch(QFile::decodeName(encodedFolder + name));
                }
            });
        if (!listed) {
            // Empty even when there are hot logs. It differs from any earlier non-empty
            // fingerprint, which makes claudeScan do a full walk.
            return {};
        }
        if (watch) {
            // Stored before the subagents folders are added, as those depend on the hot logs of
            // this run.
            watch->folders = fingerprint;
            watch->valid = true;
        }
    }
    std::set<QString> folders;
    for (const QString& log : hotFiles) {
        const QFileInfo info(log);
        if (info.dir().dirName() == QLatin1String("subagents")) {
            folders.insert(info.path());
        } else {
            // The six characters are ".jsonl": /p/app/s1.jsonl leads to /p/app/s1/subagents. A log
            // that already lies in a subagents folder stands for that folder itself, and the set
            // merges repeats.
            const QString base = log.endsWith(QLatin1String(".jsonl")) ? log.chopped(6) : log;
            folders.insert(base + QStringLiteral("/subagents"));
        }
    }
    for (const QString& folder : folders) {
        struct stat st {};
        // A missing folder gets no key, so its later creation changes the fingerprint and leads to
        // a full scan.
        if (lstatPath(folder, st) && S_ISDIR(st.st_mode)) {
            fingerprint[folder] = mtimeOf(st);
        }
    }
    return fingerprint;
}

QString claudeProjectSlug(const QString& logPath, const QString& projectsFolder) {
    const QString log = QDir::cleanPath(logPath);
    const QString projects = QDir::cleanPath(projectsFolder);
    // The slash keeps a sibling such as /r/projects2 from matching /r/projects. Below it,
    // /r/projects/app/s1/subagents/x.jsonl gives "app".
    const QString prefix = projects + QLatin1Char('/');
    if (log.startsWith(prefix)) {
        const QStringList pieces = log.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            return pieces.first();
        }
    }
    return QFileInfo(log).dir().dirName();
}

std::vector<ClaudeFileStat> claudeListLogs(const QString& projectsFolder, Date since, const CancellationToken& cancel) {
    std::vector<ClaudeFileStat> logs;
    // Folders still to visit, used as a stack in place of recursion; cancellation is checked
    // between folders.
    std::vector<QString> pending{QDir::cleanPath(projectsFolder)};
    std::size_t leftOut = 0;
    while (!pending.empty() && !cancel.isCancelled()) {
        const QString folder = pending.back();
        pending.pop_back();
        std::vector<QString> subfolders;
        listDirectory(folder, [&](const QString& name, const struct stat& st) {
            const QString path = folder + QLatin1Char('/') + name;
            if (S_ISDIR(st.st_mode)) {
                subfolders.push_back(path);
                return;
            }
            if (!S_ISREG(st.st_mode) || !name.endsWith(QLatin1String(".jsonl"))) {
                return;  // only regular files: links, FIFOs and devices named like logs are skipped
            }
            const double mtime = mtimeOf(st);
            // Tested before the limit, so old logs neither use up places nor count as left out.
            if (mtime < since.secondsSinceReference) {
                return;
            }
            if (logs.size() >= kClaudeMaxLogs) {
                ++leftOut;
                return;
            }
            logs.push_back(ClaudeFileStat{path, static_cast<std::int64_t>(st.st_size), mtime,
                                          static_cast<std::uint64_t>(st.st_ino), claudeProjectSlug(path, projectsFolder)});
        });
        // Depth first, in listing order.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    if (leftOut > 0) {
        logLineOnce(projectsFolder, QStringLiteral("Claude Code logs: more than %1 in %2; %3 left out")
                                        .arg(kClaudeMaxLogs)
                                        .arg(projectsFolder)
                                        .arg(leftOut));
    }
    return logs;
}

ClaudeParseResult claudeScan(ClaudeScanRequest request) {
    ClaudeParseCtx ctx(request.now, request.calendar, request.capBytes, request.cancel);
    const QString projects = claudeProjectsFolder(request.root);

    ClaudeCache starting = std::move(request.cache);
    std::optional<ClaudeCacheSummary> summary = std::move(request.summary);
    if (request.persistence && request.persistence->load && starting.empty()) {
        starting = loadClaudeCache(request.persistence->file, projects, request.persistence->timeZone, request.cancel);
        if (!starting.empty()) {
            summary.reset();  // the summary handed in was of the empty cache
        }
    }
    // A summary is of use only up to its own time (a clock set back needs older logs again).
    if (!summary || summary->since > hotCutoff(request.now)) {
        // The summary lists no log older than its `since`. If that is 5000 and the clock now reads
        // 6000, the cutoff is 4200, and logs from 4200 to 5000 would be missing, so the whole
        // cache is looked at again.
        summary = claudeSummarizeCache(starting, request.now);
    }
    const std::vector<QString> hot = claudeHotFiles(*summary, request.currentFile, request.now);
    ClaudeParseResult result;
    result.directoryFingerprint = claudeFingerprintDirectories(projects, hot, request.projectsWatch.get());
    // With no previous fingerprint, as on a first run, finding one folder is enough to force the
    // full scan.
    result.didFullScan = request.fullScanDue || result.directoryFingerprint != request.previousFingerprint;

    ScanState state = result.didFullScan ? fullScan(starting, projects, ctx)
                                         : quickRefresh(std::move(starting), request.currentFile, hot, projects, ctx);
    starting.clear();  // the full scan lent its entries' ids until here

    if (result.didFullScan) {
        summary = claudeSummarizeCache(state.cache, request.now);
    } else {
        updateSummary(*summary, state.cache, state.touched);
    }
    if (summary->headsPending) {
        // Comes before the basis is considered below, since heads read here change the cache and
        // rule out reusing the old snapshot.
        if (claudeReadHeads(state.cache, request.headBudget, ctx)) {
            state.changed = true;
        }
        // Counted again over the whole cache, because the budget may run out before every
        // truncated log is complete.
        summary->headsPending =
            std::any_of(state.cache.begin(), state.cache.end(), [](const auto& item) { return item.second.truncated; });
    }
    // Up to now: logs that left the hot window for good are no longer kept.
    const double cutoff = hotCutoff(request.now);
    // Applies after a quick refresh with an older summary; a full scan has just made one with
    // exactly this cutoff.
    if (summary->since < cutoff) {
        summary->since = cutoff;
        std::erase_if(summary->recent, [&](const auto& item) { return item.second < cutoff; });
    }

    const bool rootIsProjects = QFileInfo(QDir::cleanPath(request.root)).fileName() == QLatin1String("projects");
    const std::optional<QString> priceFolder =
        rootIsProjects ? std::nullopt : std::optional<QString>(QDir::cleanPath(request.root));
    const ClaudePriceTable prices = loadClaudePrices(priceFolder);
    std::optional<ClaudeSnapshot> unchanged;
    // Both conditions are needed: the basis describes the cache as handed in, so a single changed
    // log makes it outdated. claudeSnapshotAt may still return nothing, and then the basis is
    // built anew.
    if (!state.changed && request.basis) {
        unchanged = claudeSnapshotAt(*request.basis, request.now, prices, request.calendar);
    }
    if (unchanged) {
        result.snapshot = std::move(*unchanged);
        result.basis = std::move(request.basis);
    } else {
        auto basis = std::make_shared<ClaudeSnapshotBasis>(
            buildClaudeSnapshotBasis(state.cache, request.now, prices, request.calendar));
        result.snapshot = basis->snapshot;
        result.basis = std::move(basis);
    }
    result.olderHeadsPending = summary->headsPending;
    // Set on the result's own snapshot, after both branches, as the basis is shared and const.
    result.snapshot.readingOlderSessions = result.olderHeadsPending;

    // pendingChanges covers changes from earlier runs in which no save was due. The save has to
    // come before the cache is moved into the result below.
    if (request.persistence && request.persistence->saveDue && (state.changed || request.persistence->pendingChanges) &&
        !ctx.isCancelled()) {
        result.saved = saveClaudeCache(state.cache, request.persistence->file, projects, request.now,
                                       request.persistence->timeZone, request.calendar, request.cancel);
    }
    result.cache = std::move(state.cache);
    result.summary = std::move(*summary);
    result.currentFile = state.currentFile;
    result.changed = state.changed;
    return result;
}

} // namespace kestrevane
