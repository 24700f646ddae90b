#pragma once
// The newest main rate-limit reading in the recent rollouts other than the followed one, with a
// process-wide memory of what each searched rollout held.
#include "ai/CancellationToken.h"
#include "ai/LogFile.h"
#include "ai/codex/CodexLimitReading.h"
#include "ai/codex/CodexLineDecoder.h"
#include "core/Date.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace kestrevane {

// What the search found in each rollout, valid while the file keeps its date and size.
class CodexLimitFileCache {
public:
    struct Entry {
        Date mtime;
        std::uint64_t size = 0;
        std::optional<CodexLimitReading> reading;  // absent: nothing usable
    };

    // Entries beyond this make the next store empty the cache first.
    static constexpr int kMaxEntries = 501;

    // The one cache of the process, made on first use.
    static CodexLimitFileCache& shared();

    // The entry for `path` when it was stored for exactly this date and size.
    std::optional<Entry> lookup(const QString& path, Date mtime, std::uint64_t size) const;
    // Stores (replacing) the entry; a cache already holding kMaxEntries or more is emptied first.
    void store(const QString& path, const Entry& entry);
    int count() const;

private:
    mutable std::mutex lock_;
    QHash<QString, Entry> entries_;
};

namespace codex {

// A rollout bigger than this is searched only in its last 4 MiB.
inline constexpr std::uint64_t kLimitTailBytes = 4194304;
// At most this many recent rollouts are searched per call.
inline constexpr int kLimitMaxCandidates = 80;

// The per-line work: a token count line's reading replaces `reading` when it is a main-limit
// reading (limit id absent or "codex").
void parseLimitLine(std::string_view line, CodexLineDecoder& decoder, std::optional<CodexLimitReading>& reading);

// The newest main-limit reading of the rollouts modified in the seven days before `now`, newest
// file first, leaving out `excludedPath`. A cancelled call returns what it found so far.
std::optional<CodexLimitReading> readLimits(const QString& root, const QString& excludedPath, Date now,
                                            const CancellationToken* cancel = nullptr,
                                            CodexLimitFileCache& cache = CodexLimitFileCache::shared());

// How the search reads one rollout: readJsonlFile from `start` to the end (tests wrap it to fail
// or cancel part-way).
using LimitFileRead = std::function<JsonlReadOutcome(const QString& path, std::uint64_t start, bool dropFirstLine,
                                                     const JsonlLineFilter& filter, const CancellationToken* cancel,
                                                     const std::function<void(std::string_view)>& body)>;
std::optional<CodexLimitReading> readLimits(const QString& root, const QString& excludedPath, Date now,
                                            const CancellationToken* cancel, CodexLimitFileCache& cache,
                                            const LimitFileRead& read);

} // namespace codex

} // namespace kestrevane
