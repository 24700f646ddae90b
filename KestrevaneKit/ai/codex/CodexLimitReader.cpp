/*
 * Finds the newest main rate-limit reading among recently modified rollouts while opening as few
 * files as it can. readLimits orders the files by modification time and visits them in turn,
 * taking each result from the CodexLimitFileCache or else reading the file's tail through
 * parseLimitLine. The cache's mutex is held only inside its own methods, not while a file is read,
 * so two threads may search the same file at once and the later store replaces the earlier.
 */
#include "ai/codex/CodexLimitReader.h"

#include "ai/LogFile.h"
#include "ai/codex/CodexEventParser.h"
#include "ai/codex/CodexRolloutFormat.h"
#include "ai/codex/CodexRolloutListing.h"
#include "ai/codex/CodexSnapshotAssembly.h"

#include <algorithm>

namespace kestrevane {

CodexLimitFileCache& CodexLimitFileCache::shared() {
    static CodexLimitFileCache cache;
    return cache;
}

std::optional<CodexLimitFileCache::Entry> CodexLimitFileCache::lookup(const QString& path, Date mtime,
                                                                       std::uint64_t size) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = entries_.constFind(path);
    // A different date or size counts as a changed file. The stale entry stays in the map until a
    // store replaces it or empties the cache.
    if (it == entries_.cend() || it->mtime != mtime || it->size != size) {
        return std::nullopt;
    }
    return *it;
}

void CodexLimitFileCache::store(const QString& path, const Entry& entry) {
    std::lock_guard<std::mutex> guard(lock_);
    // The check does not ask whether the path is already present, so even replacing an entry in a
    // full cache empties it: at 501 entries the next store leaves exactly one.
    if (entries_.size() >= kMaxEntries) {
        entries_.clear();
    }
    entries_.insert(path, entry);
}

int CodexLimitFileCache::count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(entries_.size());
}

namespace codex {

namespace {

Date timestampOrDistantPast(const std::optional<CodexLimitReading>& reading) {
    return reading && reading->timestamp ? *reading->timestamp : kCodexDistantPast;
}

} // namespace

void parseLimitLine(std::string_view line, CodexLineDecoder& decoder, std::optional<CodexLimitReading>& reading) {
    const std::optional<CodexEvent> event = parseEventLine(line, decoder);
    if (!event || !event->usage) {
        return;
    }
    std::optional<CodexLimitReading> found = limitReading(*event->usage);
    // Readings of other limits leave an earlier main one in place; among main readings the last
    // line delivered wins.
    if (found && found->isMain()) {
        reading = std::move(found);
    }
}

std::optional<CodexLimitReading> readLimits(const QString& root, const QString& excludedPath, Date now,
                                            const CancellationToken* cancel, CodexLimitFileCache& cache) {
    return readLimits(root, excludedPath, now, cancel, cache,
                      [](const QString& path, std::uint64_t start, bool dropFirstLine, const JsonlLineFilter& filter,
                         const CancellationToken* token, const std::function<void(std::string_view)>& body) {
                          return readJsonlFile(path, start, std::nullopt, dropFirstLine, filter, token, body);
                      });
}

std::optional<CodexLimitReading> readLimits(const QString& root, const QString& excludedPath, Date now,
                                            const CancellationToken* cancel, CodexLimitFileCache& cache,
                                            const LimitFileRead& read) {
    const Date cutoff = now.adding(-604800);
    std::vector<RolloutFile> candidates;
    for (RolloutFile& file : listRolloutFiles(root, cancel)) {
        if (file.modified >= cutoff && file.path != excludedPath) {
            candidates.push_back(std::move(file));
        }
    }
    // The early stop in the loop relies on this order, and the cut to kLimitMaxCandidates drops
    // the oldest files because of it.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RolloutFile& a, const RolloutFile& b) { return a.modified > b.modified; });
    if (candidates.size() > static_cast<std::size_t>(kLimitMaxCandidates)) {
        candidates.resize(kLimitMaxCandidates);
    }

    const JsonlLineFilter filter{{kCodexRateLimitsMarker}, kCodexNeedleWindow};
    CodexLineDecoder decoder;
    std::optional<CodexLimitReading> best;
    for (const RolloutFile& candidate : candidates) {
        if (cancel != nullptr && cancel->isCancelled()) {
            return best;
        }
        // A file last modified no later than the best reading's time is taken to hold nothing
        // newer: with a best reading from 12:00, a file modified at 11:50 ends the search.
        if (best && best->timestamp && *best->timestamp >= candidate.modified) {
            return best;  // every later candidate was modified no later than this one
        }
        const std::optional<LogFileInfo> info = statRegularLogFile(candidate.path);
        const std::uint64_t size = info ? info->size : 0;
        std::optional<CodexLimitReading> reading;
        if (std::optional<CodexLimitFileCache::Entry> hit = cache.lookup(candidate.path, candidate.modified, size)) {
            reading = hit->reading;
        } else {
            // A 5,000,000-byte file is read from byte 805,696, which may fall inside a line, so
            // the first piece is dropped. At exactly 4,194,304 bytes the start is 0 and the first
            // line is whole, hence the strict comparison for dropFirstLine.
            const std::uint64_t start = size >= kLimitTailBytes ? size - kLimitTailBytes : 0;
            const JsonlReadOutcome outcome =
                read(candidate.path, start, size > kLimitTailBytes, filter, cancel,
                     [&](std::string_view line) { parseLimitLine(line, decoder, reading); });
            // Only a search that reached the end is remembered: a failed or cancelled one is
            // tried again next time instead of hiding the file's reading until it changes.
            if (outcome.status == JsonlReadOutcome::Status::finished) {
                cache.store(candidate.path, CodexLimitFileCache::Entry{candidate.modified, size, reading});
            }
        }
        // A reading without a timestamp counts as distant past, so it cannot win even against an
        // empty best. On equal times the earlier visited file's reading stays.
        if (reading && timestampOrDistantPast(reading) > timestampOrDistantPast(best)) {
            best = std::move(reading);
        }
    }
    return best;
}

} // namespace codex

} // namespace kestrevane
