/*
 * Reads logs tail first and head later. A new log larger than the cap is started near its end, a
 * known one is continued from its stored offset, and both go through claudeReadLog, which reads,
 * commits the new offset and prunes. The skipped front stays in the record as a byte range, which
 * claudeReadHeads works off within a budget, most recently modified logs first. The record's
 * claims and the seen ids link these passes, so that a message met in both parts is not counted
 * twice.
 */
#include "ai/claude/ClaudeLogReader.h"

#include "ai/LogFile.h"
#include "ai/claude/ClaudeLineParser.h"
#include "ai/AITexts.h"
#include "core/Log.h"

#include <QStringList>
#include <algorithm>

namespace kestrevane {

namespace {

const JsonlLineFilter& claudeFilter() {
    static const JsonlLineFilter filter{{std::string(kClaudeLineNeedle)}, std::nullopt};
    return filter;
}

void logReadFailure(const QString& error) { logLine(ClaudeTexts::logReadFailed(error)); }

JsonlReadOutcome readRange(const QString& path, std::uint64_t start, std::optional<std::uint64_t> maxBytes,
                           bool dropFirstLine, ClaudeFileAgg& record, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx) {
    return readJsonlFile(path, start, maxBytes, dropFirstLine, claudeFilter(), &ctx.cancel,
                         [&](std::string_view line) { parseClaudeLineInPlace(line, record, seen, ctx); });
}

} // namespace

// "-home-me-shop" gives "shop"; an empty slug, or one of nothing but dashes, comes back as it is.
// The name is provisional: the line parser replaces it once a counted line has a cwd.
QString claudeProjectFromSlug(const QString& slug) {
    const QStringList pieces = slug.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? slug : pieces.last();
}

void claudePruneRecent(ClaudeFileAgg& record, const ClaudeParseCtx& ctx) {
    std::erase_if(record.recent, [&](const ClaudeRecent& sample) { return sample.date < ctx.recentCutoff; });
}

// Dropping a claim ends the crediting of growth for its message; later lines of it then meet the
// seen ids and pass as duplicates.
void claudePruneClaims(ClaudeFileAgg& record, const ClaudeParseCtx& ctx) {
    const std::size_t before = record.claims.size();
    absl::erase_if(record.claims, [&](const auto& item) { return item.second.day < ctx.claimCutoff; });
    if (record.claims.size() != before) {
        record.claims.rehash(0);  // as small as what is left
    }
}

ClaudeFileAgg claudeReadNewFile(const ClaudeFileStat& stat, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx) {
    ClaudeFileAgg record;
    record.inode = stat.inode;
    record.project = claudeProjectFromSlug(stat.slug);
    bool dropFirstLine = false;
    // With a size of 100 and a cap of 60 the excess is 40; if the next line start is 47, the tail
    // is read from 47 and the bytes before it are left as the head.
    const std::int64_t excess = stat.size - ctx.capBytes;
    if (excess >= 1) {
        const NextLineStart next = seekToNextLineStart(stat.path, static_cast<std::uint64_t>(excess));
        std::uint64_t start = static_cast<std::uint64_t>(excess);
        if (next.ok && next.offset) {
            start = *next.offset;
        } else {
            // No line start is known, so reading begins at the raw offset, perhaps inside a line,
            // and the first piece must be thrown away.
            dropFirstLine = true;
        }
        record.truncated = true;
        record.offset = start;
        record.headEnd = start;
    }
    claudeReadLog(record, stat, seen, ctx, dropFirstLine);
    return record;
}

ClaudeFileAgg claudeReadAppended(const ClaudeFileAgg& original, const ClaudeFileStat& stat, ClaudeSeenIDs& seen,
                                 ClaudeParseCtx& ctx) {
    ClaudeFileAgg record = original;
    record.inode = stat.inode;
    if (!original.ids.empty()) {
        // Only a pointer is stored, and it stays in `seen` after the return, so `original` must
        // outlive the use of `seen`.
        seen.borrowed.push_back(&original.ids);
    }
    claudeReadLog(record, stat, seen, ctx, false);
    return record;
}

void claudeReadLog(ClaudeFileAgg& record, const ClaudeFileStat& stat, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx,
                   bool dropFirstLine) {
    const JsonlReadOutcome out = readRange(stat.path, record.offset, std::nullopt, dropFirstLine, record, seen, ctx);
    claudeCommitForwardRead(record, stat, out);
    claudePruneRecent(record, ctx);
    claudePruneClaims(record, ctx);
}

void claudeCommitForwardRead(ClaudeFileAgg& record, const ClaudeFileStat& stat, const JsonlReadOutcome& out) {
    switch (out.status) {
    case JsonlReadOutcome::Status::finished:
        record.offset = out.state.resumeOffset(out.endOffset);
        // Size and mtime are taken over only after a finished read, so a failed or cancelled one
        // does not make the record look up to date.
        record.size = stat.size;
        record.mtime = stat.mtime;
        break;
    case JsonlReadOutcome::Status::failed:
        logReadFailure(out.error);
        [[fallthrough]];
    case JsonlReadOutcome::Status::cancelled:
        // Keep what was counted and never count it again: continue after the delivered lines.
        if (out.endOffset > record.offset) {
            record.offset = out.state.resumeOffset(out.endOffset);
        }
        break;
    }
}

std::uint64_t claudeReadHead(ClaudeFileAgg& record, const QString& path, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx,
                             std::uint64_t budget) {
    const std::uint64_t start = record.headOffset;
    const std::uint64_t end = record.headEnd;
    // The inner min keeps the unsigned subtraction from wrapping when headOffset lies past
    // headEnd; the window is then 0. A head of 1000 bytes with a budget of 300 gives 300.
    const std::uint64_t window = std::min(end - std::min(start, end), budget);
    std::uint64_t charged = window;

    JsonlReadOutcome out = readRange(path, start, window, false, record, seen, ctx);
    if (out.status == JsonlReadOutcome::Status::cancelled) {
        return charged;
    }
    if (out.status == JsonlReadOutcome::Status::failed) {
        logReadFailure(out.error);
        record.truncated = false;  // given up; headOffset and headEnd keep their values
        claudePruneRecent(record, ctx);
        claudePruneClaims(record, ctx);
        return charged;
    }
    std::uint64_t pos = out.state.resumeOffset(out.endOffset);

    // The window held no newline: finish the range in one go rather than never progressing.
    if (pos == record.headOffset && pos < end && window < end - pos) {
        // A head of 5000 bytes whose first 1000 hold no newline is read again from the same place,
        // all 5000, and charged as 5000 even if the budget was 1000.
        const std::uint64_t from = pos;
        out = readRange(path, from, end - from, false, record, seen, ctx);
        if (out.status == JsonlReadOutcome::Status::cancelled) {
            return charged;
        }
        if (out.status == JsonlReadOutcome::Status::failed) {
            logReadFailure(out.error);
            record.truncated = false;
            claudePruneRecent(record, ctx);
            claudePruneClaims(record, ctx);
            return end - from;
        }
        pos = out.state.resumeOffset(out.endOffset);
        charged = end - from;
    }

    // Standing still here means that the rest of the range was read without yielding a complete
    // line, so another pass would gain nothing and the head is closed.
    if (pos >= end || pos == record.headOffset) {
        record.truncated = false;
        record.headOffset = 0;
        record.headEnd = 0;
    } else {
        record.headOffset = pos;
    }
    claudePruneRecent(record, ctx);
    // A message of the head may go on in its next slice: its claim stays until the head is read.
    if (!record.truncated) {
        claudePruneClaims(record, ctx);
    }
    return charged;
}

bool claudeReadHeads(ClaudeCache& cache, std::uint64_t headBudget, ClaudeParseCtx& ctx) {
    std::vector<std::pair<QString, double>> candidates;
    for (const auto& [path, record] : cache) {
        if (record.truncated) {
            candidates.emplace_back(path, record.mtime);
        }
    }
    if (candidates.empty() || headBudget == 0) {
        return false;
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    // The ids of the whole cache go in first, so that a head line whose message another log has
    // already counted is not added again.
    ClaudeSeenIDs seen;
    for (const auto& [path, record] : cache) {
        seen.accepted.insert(record.ids.begin(), record.ids.end());
    }
    std::uint64_t budget = headBudget;
    bool readAny = false;
    for (const auto& [path, mtime] : candidates) {
        if (budget == 0 || ctx.isCancelled()) {
            break;
        }
        auto it = cache.find(path);
        const std::optional<LogFileInfo> info = statRegularLogFile(path);
        // Another inode, or a file shorter than headEnd, means that the stored range no longer
        // describes this file.
        if (!info || info->inode != it->second.inode || info->size < it->second.headEnd) {
            continue;
        }
        const std::uint64_t charged = claudeReadHead(it->second, path, seen, ctx, budget);
        // The charge can exceed what is left, and a plain unsigned subtraction would then wrap to
        // a huge budget.
        budget -= std::min(charged, budget);
        readAny = true;
    }
    return readAny;
}

} // namespace kestrevane
