#pragma once
// Decodes one rollout line into the few keys the Codex readers look at. The line is parsed and
// validated whole first (ai/JsonLineDocument.h); then only the keys below are looked at. A key of
// another JSON type than the one listed counts as absent; a line that is not valid JSON or not an
// object gives nothing.
#include "ai/codex/CodexRolloutFormat.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrevane {

// One usage object ("total_token_usage" or "last_token_usage").
struct CodexUsageFields {
    bool isObject = false;
    CodexJsonNumber total, input, cached, output;
    // The object in a compact form with its keys sorted at every level (only when asked for;
    // valid like the decoded line's texts).
    std::string_view canonical;
};

// One rate-limit window object ("primary" or "secondary").
struct CodexWindowFields {
    bool isObject = false;
    CodexJsonNumber usedPercent, windowMinutes, resetsAt;
};

// The texts are views into the decoder's memory: valid until its next decode.
struct CodexDecodedLine {
    std::optional<std::string_view> type;       // top-level "type"
    std::optional<std::string_view> timestamp;  // top-level "timestamp", as written
    bool payloadIsObject = false;

    // session_meta and turn_context payloads
    std::optional<std::string_view> model, cwd;
    std::optional<std::string_view> forkedFromId, parentThreadId;  // session_meta only
    bool historyBaseNonEmpty = false;                              // session_meta only

    // event_msg payloads
    std::optional<std::string_view> payloadType;
    bool infoIsObject = false;
    CodexUsageFields totalUsage, lastUsage;
    bool rateLimitsIsObject = false;
    std::optional<std::string_view> planType, limitId;
    CodexWindowFields primary, secondary;
};

// Appends `text` as a JSON string (quotes, backslashes and control bytes escaped; other bytes as
// they are). Deterministic, for the ledger's turn ids.
void appendCodexJsonString(std::string& out, std::string_view text);

class CodexLineDecoder {
public:
    struct Wants {
        bool canonicalUsage = false;  // fill lastUsage.canonical (the ledger's turn ids)
        bool rateLimits = true;       // read "rate_limits" of token counts
    };

    CodexLineDecoder();
    ~CodexLineDecoder();
    CodexLineDecoder(const CodexLineDecoder&) = delete;
    CodexLineDecoder& operator=(const CodexLineDecoder&) = delete;

    // Absent when the bytes are not valid JSON or not an object.
    std::optional<CodexDecodedLine> decode(std::string_view line, Wants wants);
    // As decode, reading the line where it lies: the kJsonlLinePadding bytes after it must be
    // readable (as they are after every line readJsonlFile delivers).
    std::optional<CodexDecodedLine> decodeInPlace(std::string_view line, Wants wants);

private:
    std::optional<CodexDecodedLine> decode(std::string_view line, Wants wants, bool inPlace);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrevane
