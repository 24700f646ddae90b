#pragma once
// Incremental reading of the followed rollout into its events and the snapshot built from them.
#include "ai/CancellationToken.h"
#include "ai/codex/CodexLimitReading.h"
#include "ai/codex/CodexLogCache.h"
#include "core/CodexSnapshot.h"
#include "core/Date.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane::codex {

// A first read of a larger log reads only its last 64 MiB.
inline constexpr std::uint64_t kEventReadTailBytes = 67108864;

struct EventRead {
    std::optional<CodexSnapshot> snapshot;  // absent while the log holds no token event
    CodexLogCache cache;
    std::optional<CodexLimitReading> limits;
};

// Reads `path` on from `cache` (when it is this file grown or unchanged) or afresh. Absent when
// the log is no regular file or could not be read (logged) or the read was cancelled (silent).
// With `lastLineComplete` false an unfinished last line is left for the next read.
std::optional<EventRead> readEvents(const QString& path, Date modified, std::optional<CodexLogCache> cache,
                                    bool lastLineComplete, Date now, const CancellationToken* cancel = nullptr);

} // namespace kestrevane::codex
