#pragma once
// Accounting of one Claude Code log line: decode, keep real assistant messages, de-duplicate by
// message hash, and add the tokens to the log's per-day, per-model buckets.
#include "ai/claude/ClaudeParseCtx.h"
#include "ai/claude/ClaudeRecords.h"

#include <string_view>

namespace kestrevane {

// The prefilter needle of Claude Code lines: the word "assistant" as a JSON string of its own, as
// the value of "type" is written. Inside any other string a quote is escaped, so tool output that
// quotes the word (code, logs, JSON) is skipped without decoding.
inline constexpr std::string_view kClaudeLineNeedle = "\"assistant\"";

// Counts one line (bytes without the newline) into `record`. Lines that are not JSON objects,
// not assistant messages, duplicates or otherwise unusable change nothing (see the .cpp for the
// exact order of the rules). A key of the wrong JSON type counts as absent. Never throws.
void parseClaudeLine(std::string_view line, ClaudeFileAgg& record, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx);

// As parseClaudeLine, decoding the line where it lies: the kJsonlLinePadding bytes after it must be
// readable (as they are after every line that readJsonlFile delivers).
void parseClaudeLineInPlace(std::string_view line, ClaudeFileAgg& record, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx);

} // namespace kestrevane
