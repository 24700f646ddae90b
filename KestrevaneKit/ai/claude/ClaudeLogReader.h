#pragma once
// Incremental reading of one Claude Code session log into its ClaudeFileAgg.
//
// Every forward read continues at the record's offset; a log larger than ctx.capBytes is first
// read from its tail and its older part (the head range) is read later, a slice per scan, by
// claudeReadHeads. Lines go through the line scanner with the needle "assistant" and then to
// parseClaudeLine. Only regular files are read (see ai/LogFile.h).
#include "ai/LogFile.h"
#include "ai/claude/ClaudeParseCtx.h"
#include "ai/claude/ClaudeRecords.h"

#include <cstdint>

namespace kestrevane {

// Bytes that one scan may spend on head ranges.
inline constexpr std::uint64_t kClaudeHeadBudget = 67108864;
// A log larger than this is first read from its last kClaudeCapBytes bytes.
inline constexpr std::int64_t kClaudeCapBytes = 8000000;

// The initial project name of a log from its project folder's name: the last dash-separated
// piece (-home-dev-code-shop -> shop), or the slug itself when it has none.
QString claudeProjectFromSlug(const QString& slug);

// First read of a log without a usable cache entry.
ClaudeFileAgg claudeReadNewFile(const ClaudeFileStat& stat, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx);

// Read of the bytes appended to a log whose cache entry is still valid. The record's own ids are
// lent to `seen` for the rest of its life, so `record` must outlive `seen`.
ClaudeFileAgg claudeReadAppended(const ClaudeFileAgg& record, const ClaudeFileStat& stat, ClaudeSeenIDs& seen,
                                 ClaudeParseCtx& ctx);

// The forward read from record.offset to the end of the file as it was when opened. On success
// offset, size and mtime move on. On a failure (logged) or a cancellation, the lines delivered so
// far stay counted and offset moves past them, while size and mtime keep their old values, so
// the next scan continues after them instead of counting them again.
void claudeReadLog(ClaudeFileAgg& record, const ClaudeFileStat& stat, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx,
                   bool dropFirstLine);

// The bookkeeping after a forward read (used by claudeReadLog): see claudeReadLog for the rules.
void claudeCommitForwardRead(ClaudeFileAgg& record, const ClaudeFileStat& stat, const JsonlReadOutcome& outcome);

// Head backfill of one scan: reads slices of pending head ranges, newest logs first, within
// `headBudget` bytes. Returns true when at least one head read ran.
bool claudeReadHeads(ClaudeCache& cache, std::uint64_t headBudget, ClaudeParseCtx& ctx);

// One slice of a log's head range; returns the bytes charged against the budget.
std::uint64_t claudeReadHead(ClaudeFileAgg& record, const QString& path, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx,
                             std::uint64_t budget);

// Drops the recent samples dated before ctx.recentCutoff.
void claudePruneRecent(ClaudeFileAgg& record, const ClaudeParseCtx& ctx);

// Drops the claims of days before ctx.claimCutoff once a read is done, as the cache file does
// (a message streams within a day), giving their memory back for the logs read next.
void claudePruneClaims(ClaudeFileAgg& record, const ClaudeParseCtx& ctx);

} // namespace kestrevane
