/*
 * Brings a log's event list up to date and builds a snapshot from the whole list. Reading starts
 * at the cached offset, at the tail of a large log or at its beginning, and each parsed line is
 * appended to the events already held. The returned cache carries the events and the resume offset
 * for the next call.
 */
#include "ai/codex/CodexEventReader.h"

#include "ai/AITexts.h"
#include "ai/LogFile.h"
#include "ai/codex/CodexEventParser.h"
#include "ai/codex/CodexRolloutFormat.h"
#include "ai/codex/CodexSnapshotAssembly.h"
#include "core/Log.h"

namespace kestrevane::codex {

std::optional<EventRead> readEvents(const QString& path, Date modified, std::optional<CodexLogCache> cache,
                                    bool lastLineComplete, Date now, const CancellationToken* cancel) {
    const std::optional<LogFileInfo> info = statRegularLogFile(path);
    if (!info) {
        logLine(CodexTexts::logReadFailed(QStringLiteral("%1: not a readable regular file").arg(path)));
        return std::nullopt;
    }
    std::uint64_t start = 0;
    bool dropFirst = false;
    std::vector<CodexEvent> events;
    // Another inode, or a size below the offset, means the file was replaced or cut, so the old
    // offset and events no longer apply. An equal size is accepted and adds nothing new.
    if (cache && cache->path == path && cache->fileNumber == info->inode && info->size >= cache->offset) {
        start = cache->offset;
        events = std::move(cache->events);
    } else if (info->size > kEventReadTailBytes) {
        // A 100 MiB log starts at 36 MiB. That point may fall inside a line, hence dropFirst.
        start = info->size - kEventReadTailBytes;
        dropFirst = true;
    }

    const JsonlLineFilter filter{{kCodexTokenCountMarker, kCodexTurnContextMarker}, kCodexNeedleWindow};
    CodexLineDecoder decoder;
    const auto body = [&](std::string_view line) {
        if (std::optional<CodexEvent> event = parseEventLine(line, decoder)) {
            events.push_back(std::move(*event));
        }
    };
    JsonlReadOutcome outcome = readJsonlFile(path, start, std::nullopt, dropFirst, filter, cancel, body);
    if (outcome.status == JsonlReadOutcome::Status::cancelled) {
        return std::nullopt;
    }
    if (outcome.status == JsonlReadOutcome::Status::failed) {
        logLine(CodexTexts::logReadFailed(outcome.error));
        return std::nullopt;
    }
    std::uint64_t resume = outcome.endOffset;
    // Runs before events is moved into the cache below, because body appends to it. The resume
    // offset must match the choice made here, or the last line would be lost or counted twice.
    if (lastLineComplete) {
        outcome.state.deliverFinalLine(filter, body);
    } else {
        resume = outcome.state.resumeOffset(outcome.endOffset);
    }

    EventRead read;
    read.cache = CodexLogCache{path, info->inode, resume, std::move(events)};
    if (std::optional<BuiltSnapshot> built = buildSnapshot(read.cache.events, modified, now, cancel)) {
        read.snapshot = std::move(built->snapshot);
        // Having no snapshot is no failure: the cache is still returned, unless cancellation is
        // the reason.
        read.limits = std::move(built->reading);
    } else if (cancel != nullptr && cancel->isCancelled()) {
        return std::nullopt;
    }
    return read;
}

} // namespace kestrevane::codex
