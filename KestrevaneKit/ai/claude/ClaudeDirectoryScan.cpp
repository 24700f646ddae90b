#include "ai/claude/ClaudeDirectoryScan.h"

#include "ai/LogFolderAccess.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "ai/claude/ClaudeLogReader.h"
#include "ai/claude/ClaudeParseCtx.h"
#include "ai/claude/ClaudeSnapshotBuilder.h"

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

double mtimeOf(const struct stat& st) {
    return Date::fromUnix(static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9)
        .secondsSinceReference;
}

bool lstatPath(const QString& path, struct stat& st) {
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Calls `visit(name, stat)` for every non-hidden entry of a directory (not following links).
template <typename Visit>
bool listDirectory(const QString& folder, Visit visit) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;  // hidden, and "." and ".."
        }
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        visit(QFile::decodeName(entry->d_name), st);
    }
    ::closedir(dir);
    return true;
}

bool entryStillValid(const ClaudeFileAgg& entry, const ClaudeFileStat& stat) {
    return entry.inode == stat.inode && stat.size >= entry.size && (stat.size != entry.size || stat.mtime == entry.mtime);
}

struct ScanState {
    ClaudeCache cache;
    std::optional<QString> currentFile;
    bool changed = false;
};

ScanState fullScan(const ClaudeCache& starting, const QString& projects, ClaudeParseCtx& ctx) {
    std::vector<ClaudeFileStat> logs =
        claudeListLogs(projects, ctx.now.adding(-kClaudeLogAgeWindow), ctx.cancel);
    ClaudeSeenIDs seen;
    for (const ClaudeFileStat& stat : logs) {
        if (auto it = starting.find(stat.path); it != starting.end() && entryStillValid(it->second, stat)) {
            seen.accepted.insert(it->second.ids.begin(), it->second.ids.end());
        }
    }
    std::stable_sort(logs.begin(), logs.end(), [](const ClaudeFileStat& a, const ClaudeFileStat& b) { return a.mtime < b.mtime; });

    ScanState state;
    double newest = std::numeric_limits<double>::lowest();
    for (const ClaudeFileStat& stat : logs) {
        if (ctx.isCancelled()) {
            break;
        }
        auto it = starting.find(stat.path);
        const ClaudeFileAgg* entry = it != starting.end() ? &it->second : nullptr;
        if (entry && entry->inode == stat.inode && entry->size == stat.size && entry->mtime == stat.mtime) {
            state.cache[stat.path] = *entry;
            seen.accepted.insert(entry->ids.begin(), entry->ids.end());
        } else if (entry && entry->inode == stat.inode && stat.size > entry->size) {
            state.cache[stat.path] = claudeReadAppended(*entry, stat, seen, ctx);
            state.changed = true;
        } else {
            state.cache[stat.path] = claudeReadNewFile(stat, seen, ctx);
            state.changed = true;
        }
        if (stat.mtime > newest) {
            newest = stat.mtime;
            state.currentFile = stat.path;
        }
    }
    if (state.cache.size() != starting.size()) {
        state.changed = true;
    }
    return state;
}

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
            state.cache.erase(path);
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
        ClaudeSeenIDs seen;
        for (const auto& [otherPath, other] : state.cache) {
            if (otherPath != path && !other.ids.empty()) {
                seen.borrowed.push_back(&other.ids);
            }
        }
        ClaudeFileAgg result;
        if (it != state.cache.end() && it->second.inode == stat.inode && it->second.size <= stat.size &&
            !(it->second.size == stat.size && it->second.mtime != stat.mtime)) {
            result = claudeReadAppended(it->second, stat, seen, ctx);
        } else {
            result = claudeReadNewFile(stat, seen, ctx);
        }
        seen.borrowed.clear();
        state.cache[path] = std::move(result);
        state.changed = true;
    }
    return state;
}

} // namespace

QString claudeProjectsFolder(const QString& root) {
    return resolvedLogFolder(root, ExternalResourceKind::claudeFolder);
}

std::vector<QString> claudeHotFiles(const ClaudeCache& cache, const std::optional<QString>& currentFile, Date now) {
    std::vector<std::pair<QString, double>> hot;
    const double cutoff = now.secondsSinceReference - kClaudeHotWindow;
    for (const auto& [path, record] : cache) {
        if (record.mtime >= cutoff) {
            hot.emplace_back(path, record.mtime);
        }
    }
    std::sort(hot.begin(), hot.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<QString> paths;
    for (std::size_t i = 0; i < hot.size() && i < kClaudeHotLimit; ++i) {
        paths.push_back(hot[i].first);
    }
    if (currentFile && std::find(paths.begin(), paths.end(), *currentFile) == paths.end()) {
        paths.insert(paths.begin(), *currentFile);
    }
    return paths;
}

ClaudeFingerprint claudeFingerprintDirectories(const QString& projectsFolder, const std::vector<QString>& hotFiles) {
    ClaudeFingerprint fingerprint;
    const bool listed = listDirectory(projectsFolder, [&](const QString& name, const struct stat& st) {
        if (S_ISDIR(st.st_mode)) {
            fingerprint[projectsFolder + QLatin1Char('/') + name] = mtimeOf(st);
        }
    });
    if (!listed) {
        return {};
    }
    std::set<QString> folders;
    for (const QString& log : hotFiles) {
        const QFileInfo info(log);
        if (info.dir().dirName() == QLatin1String("subagents")) {
            folders.insert(info.path());
        } else {
            const QString base = log.endsWith(QLatin1String(".jsonl")) ? log.chopped(6) : log;
            folders.insert(base + QStringLiteral("/subagents"));
        }
    }
    for (const QString& folder : folders) {
        struct stat st {};
        if (lstatPath(folder, st) && S_ISDIR(st.st_mode)) {
            fingerprint[folder] = mtimeOf(st);
        }
    }
    return fingerprint;
}

QString claudeProjectSlug(const QString& logPath, const QString& projectsFolder) {
    const QString log = QDir::cleanPath(logPath);
    const QString projects = QDir::cleanPath(projectsFolder);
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
    std::vector<QString> pending{QDir::cleanPath(projectsFolder)};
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
            if (mtime < since.secondsSinceReference) {
                return;
            }
            logs.push_back(ClaudeFileStat{path, static_cast<std::int64_t>(st.st_size), mtime,
                                          static_cast<std::uint64_t>(st.st_ino), claudeProjectSlug(path, projectsFolder)});
        });
        // Depth first, in listing order.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return logs;
}

ClaudeParseResult claudeScan(ClaudeScanRequest request) {
    ClaudeParseCtx ctx(request.now, request.calendar, request.capBytes, request.cancel);
    const QString projects = claudeProjectsFolder(request.root);

    ClaudeCache starting = std::move(request.cache);
    if (request.persistence && request.persistence->load && starting.empty()) {
        starting = loadClaudeCache(request.persistence->file, projects, request.persistence->timeZone);
    }
    const std::vector<QString> hot = claudeHotFiles(starting, request.currentFile, request.now);
    ClaudeParseResult result;
    result.directoryFingerprint = claudeFingerprintDirectories(projects, hot);
    result.didFullScan = request.fullScanDue || result.directoryFingerprint != request.previousFingerprint;

    ScanState state = result.didFullScan ? fullScan(starting, projects, ctx)
                                         : quickRefresh(std::move(starting), request.currentFile, hot, projects, ctx);
    starting.clear();  // the full scan lent its entries' ids until here

    if (claudeReadHeads(state.cache, request.headBudget, ctx)) {
        state.changed = true;
    }

    const bool rootIsProjects = QFileInfo(QDir::cleanPath(request.root)).fileName() == QLatin1String("projects");
    const std::optional<QString> priceFolder =
        rootIsProjects ? std::nullopt : std::optional<QString>(QDir::cleanPath(request.root));
    const ClaudePriceTable prices = loadClaudePrices(priceFolder);
    std::optional<ClaudeSnapshot> unchanged;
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
    result.olderHeadsPending =
        std::any_of(state.cache.begin(), state.cache.end(), [](const auto& item) { return item.second.truncated; });
    result.snapshot.readingOlderSessions = result.olderHeadsPending;

    if (request.persistence && request.persistence->saveDue && (state.changed || request.persistence->pendingChanges) &&
        !ctx.isCancelled()) {
        result.saved = saveClaudeCache(state.cache, request.persistence->file, projects, request.now,
                                       request.persistence->timeZone, request.calendar);
    }
    result.cache = std::move(state.cache);
    result.currentFile = state.currentFile;
    result.changed = state.changed;
    return result;
}

} // namespace kestrevane
