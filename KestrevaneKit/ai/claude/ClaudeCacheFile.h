#pragma once
// The persisted per-log state of the Claude Code reader ("claude-usage-cache.json"), so that a
// restart continues every log where it stopped.
//
// One file holds the caches of several log folders ("roots", keyed by the path of their
// "projects" folder) built in one time zone. Every key is required; a missing key or a value of
// another type makes the whole file unusable. Hashes and offsets are unsigned 64-bit integers
// written and read exactly. Only entries whose path lies inside their root and ends in ".jsonl"
// are loaded.
#include "ai/AICalendar.h"
#include "ai/CancellationToken.h"
#include "ai/claude/ClaudeRecords.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace kestrevane {

inline constexpr const char* kClaudeCacheFileName = "claude-usage-cache.json";
// Largest cache file that is read or written.
inline constexpr std::uint64_t kClaudeCacheMaxBytes = 134217728;
// Most log folders ("roots") a file holds; each is a folder the reader was once given.
inline constexpr std::size_t kClaudeCacheMaxRoots = 64;

// What one log's record can hold, as a log can hold it. The file is read a block at a time and
// dropped (with one line) as soon as the parse meets more than this, before the record is built:
// more message ids than any log holds assistant lines (a log of a million would be gigabytes),
// more claims than messages of yesterday and today, more recent samples than lines of six hours,
// more days than ten years, more models in a day than there are models, or a path, project or
// model name longer than a path can be.
inline constexpr std::size_t kClaudeCacheMaxIdsPerLog = std::size_t(1) << 20;
inline constexpr std::size_t kClaudeCacheMaxClaimsPerLog = std::size_t(1) << 16;
inline constexpr std::size_t kClaudeCacheMaxRecentPerLog = std::size_t(1) << 16;
inline constexpr std::size_t kClaudeCacheMaxDaysPerLog = 400;
inline constexpr std::size_t kClaudeCacheMaxModelsPerDay = 32;
inline constexpr std::size_t kClaudeCacheMaxTextBytes = 4096;
// What all the records of one file can hold together, as the logs of a scan (at most
// kClaudeMaxLogs of them) can hold it: more counted messages than 35 days of logs hold, more
// claims than messages of yesterday and today, more recent samples than lines of six hours, more
// days or day-model buckets than the logs of 35 days leave (a bucket is one model's use on one day
// in one log; a month of heavy use, subagents' logs included, leaves tens of thousands). Counted
// as the parse meets them, over every root, so that a file of many records each within the bounds
// above is dropped (with one line) before it costs more than a real cache.
inline constexpr std::size_t kClaudeCacheMaxIdsPerFile = std::size_t(1) << 21;
inline constexpr std::size_t kClaudeCacheMaxClaimsPerFile = std::size_t(1) << 17;
inline constexpr std::size_t kClaudeCacheMaxRecentPerFile = std::size_t(1) << 17;
inline constexpr std::size_t kClaudeCacheMaxDaysPerFile = std::size_t(1) << 17;
inline constexpr std::size_t kClaudeCacheMaxBucketsPerFile = std::size_t(1) << 17;
// The file's "version" and "timeZone" are written before its "roots", and a file of another is
// dropped before its roots are read. A file whose roots come first (as files were once written)
// is read whole to find them only when it is at most this large; a larger one is dropped.
inline constexpr std::uint64_t kClaudeCacheMaxBytesReadBeforeZone = std::uint64_t(16) << 20;
// The longest text or number of the file as written, checked as the bytes come in: a longer one
// stops the read before the parser gathers it.
inline constexpr std::size_t kClaudeCacheMaxTokenBytes = 65536;

// The stored cache of `rootPath`, or an empty map when the file is missing, larger than
// kClaudeCacheMaxBytes, holding more than kClaudeCacheMaxRoots roots or more than kClaudeMaxLogs
// records (of all roots together), a record beyond the bounds above or records beyond the totals
// above, unreadable, malformed, of another version or of another time zone. A cancel stops the read wherever it is (an empty map;
// nothing is logged unless the file was found unusable before it).
// `step`, when given, is called at every step of the read (each block read, each parse event)
// right after the cancel is checked: where a caller that follows the read may cancel it.
ClaudeCache loadClaudeCache(const QString& file, const QString& rootPath, const QString& timeZone,
                            const CancellationToken& cancel = CancellationToken(), const ReadStep& step = {});

// The oldest day whose claims are kept: the local start of yesterday (a message streams within a
// day). The cache file leaves older claims out, and a read drops them once done.
inline Date claudeClaimCutoff(const AICalendar& calendar, Date now) { return calendar.startOfDay(now.adding(-86400)); }

// Stores `cache` as the member `rootPath` (keeping the other roots when the file is of the same
// version and zone), with the claims older than the start of yesterday left out. Non-finite
// numbers are written as 0. When `cache` alone holds more than a load takes, the records of the
// logs modified longest ago are left out (one line), so that the rest loads. The other roots are
// copied as their text, after this one, in the file's order, only while with this one they are at
// most kClaudeCacheMaxRoots and hold no more than a load takes (kClaudeMaxLogs records and the
// totals above) nor take the file past kClaudeCacheMaxBytes: a root that would go past is left
// out, so what a save writes always loads. Returns true when the file was written (atomically); failures are
// logged, an encoding over kClaudeCacheMaxBytes is silently not written, and after a cancel nothing
// is written.
bool saveClaudeCache(const ClaudeCache& cache, const QString& file, const QString& rootPath, Date now,
                     const QString& timeZone, const AICalendar& calendar,
                     const CancellationToken& cancel = CancellationToken());

} // namespace kestrevane
