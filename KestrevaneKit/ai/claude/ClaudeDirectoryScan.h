#pragma once
// One parse run of the Claude Code reader over a log folder: decides which logs to read (a full
// walk of "projects", or only the recently active logs), reads them, backfills older log heads,
// builds the snapshot and saves the persisted cache when due. Runs on a worker thread and
// touches nothing shared; every input is a copy and every output is in the result.
#include "ai/AICalendar.h"
#include "ai/CancellationToken.h"
#include "ai/FolderWatch.h"
#include "ai/LogFile.h"
#include "ai/claude/ClaudeRecords.h"
#include "core/ClaudeSnapshot.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

// Folder path -> content modification time (seconds since 2001-01-01 UTC).
using ClaudeFingerprint = std::map<QString, double>;

// The project folders' part of the fingerprint, kept from one run to the next for as long as a
// watch on the projects folder and on every project folder tells that none of them changed. One
// belongs to one service and is used by its scans, one at a time.
struct ClaudeProjectsWatch {
    FolderWatch watch;
    QString projectsFolder;
    ClaudeFingerprint folders;  // as last listed
    bool valid = false;         // `folders` was listed under the current watches
};

// What a run may do with the persisted cache file.
struct ClaudePersistence {
    QString file;             // path of claude-usage-cache.json
    bool load = false;        // offer the file's contents when the cache handed in is empty
    bool saveDue = false;     // a save is allowed in this run
    bool pendingChanges = false;  // earlier runs left changes unsaved
    QString timeZone;         // current time-zone identifier
};

// What a run learnt about the cache it hands back, so that the next run over that same cache need
// not look at every entry to find the hot logs or the logs whose older part is still unread: only
// a log read since can differ, and every read also updates this.
struct ClaudeCacheSummary {
    // The logs recorded as modified at or after `since`, newest first (equal times by path):
    // every log that can be hot at `since` + kClaudeHotWindow or later.
    std::vector<std::pair<QString, double>> recent;
    double since = 0;           // seconds since 2001-01-01 UTC
    bool headsPending = false;  // some log was read only from its end so far

    friend bool operator==(const ClaudeCacheSummary&, const ClaudeCacheSummary&) = default;
};

// The summary of a whole cache at `now`.
ClaudeCacheSummary claudeSummarizeCache(const ClaudeCache& cache, Date now);

// Everything a run hands back.
struct ClaudeSnapshotBasis;

struct ClaudeParseResult {
    ClaudeCache cache;
    ClaudeSnapshot snapshot;
    // What the snapshot was folded from; handed to the next run with the cache.
    std::shared_ptr<const ClaudeSnapshotBasis> basis;
    bool olderHeadsPending = false;  // some log was read only from its end so far
    ClaudeCacheSummary summary;      // of `cache`; handed to the next run with it
    std::optional<QString> currentFile;
    bool didFullScan = false;
    ClaudeFingerprint directoryFingerprint;
    bool changed = false;  // the cache differs from what the run started with
    bool saved = false;    // the run wrote the cache file
};

// Constants of the scan.
inline constexpr double kClaudeLogAgeWindow = 3024000;  // 35 days
inline constexpr double kClaudeHotWindow = 1800;        // 30 minutes
inline constexpr std::size_t kClaudeHotLimit = 64;

// The inputs of one run.
struct ClaudeScanRequest {
    ClaudeCache cache;
    // The previous run's basis, for this cache: when the run changes no log, the snapshot is
    // brought up to `now` from it instead of folding every log again.
    std::shared_ptr<const ClaudeSnapshotBasis> basis;
    // The previous run's summary of this cache (none: the run looks at every entry).
    std::optional<ClaudeCacheSummary> summary;
    bool fullScanDue = false;
    ClaudeFingerprint previousFingerprint;
    // Spares listing the project folders while nothing changed in them (none: list every time).
    std::shared_ptr<ClaudeProjectsWatch> projectsWatch;
    std::optional<QString> currentFile;
    Date now;
    QString root;  // the .claude folder, a chosen folder, or a folder that is itself "projects"
    std::int64_t capBytes = 8000000;
    std::uint64_t headBudget = 67108864;
    std::optional<ClaudePersistence> persistence;
    AICalendar calendar;
    CancellationToken cancel;
};

ClaudeParseResult claudeScan(ClaudeScanRequest request);

// The projects folder of a root: the root itself when it is named "projects", else root/projects,
// with links on the way resolved (resolvedLogFolder); the walk below it follows no link.
QString claudeProjectsFolder(const QString& root);

// Logs recorded as modified in the last 30 minutes, newest first, at most 64, with the current
// log in front when it is not among them; from a summary of the cache taken at or before `now`.
std::vector<QString> claudeHotFiles(const ClaudeCacheSummary& summary, const std::optional<QString>& currentFile,
                                    Date now);

// Modification times of the project folders and of the hot logs' "subagents" folders. With a
// watch, the project folders are listed again only when the watch tells of a change.
ClaudeFingerprint claudeFingerprintDirectories(const QString& projectsFolder, const std::vector<QString>& hotFiles,
                                               ClaudeProjectsWatch* watch = nullptr);

// The project folder name of a log: its first path piece under the projects folder, else the
// name of its parent folder.
QString claudeProjectSlug(const QString& logPath, const QString& projectsFolder);

// Every regular, non-hidden "*.jsonl" under the projects folder modified at or after `since`
// (symbolic links, FIFOs and devices are skipped, hidden folders not entered), the first
// kClaudeMaxLogs of them in listing order (the rest logged once).
std::vector<ClaudeFileStat> claudeListLogs(const QString& projectsFolder, Date since, const CancellationToken& cancel);

} // namespace kestrevane
