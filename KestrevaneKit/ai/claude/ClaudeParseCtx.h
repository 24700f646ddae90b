#pragma once
// The context that every read of one Claude Code scan shares.
#include "ai/AICalendar.h"
#include "ai/CancellationToken.h"
#include "ai/claude/ClaudeRecords.h"
#include "core/Date.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrevane {

struct ClaudeLineDecoder;  // the JSON decoder's reusable state (ClaudeLineDecoder.h)

class ClaudeParseCtx {
public:
    ClaudeParseCtx(Date now, AICalendar calendar, std::int64_t capBytes, CancellationToken cancel = {});
    ~ClaudeParseCtx();
    ClaudeParseCtx(const ClaudeParseCtx&) = delete;
    ClaudeParseCtx& operator=(const ClaudeParseCtx&) = delete;

    Date now;                 // scan start
    AICalendar calendar;
    Date recentCutoff;        // now − 6 h
    Date claimCutoff;         // claudeClaimCutoff: older claims are not kept
    std::int64_t capBytes;    // a first read of a larger log starts at its tail
    CancellationToken cancel;

    bool isCancelled() const { return cancel.isCancelled(); }

    // Local start of the day containing `date` (remembers the last day for speed).
    Date startOfDay(Date date);

    // Decoder state reused across lines.
    ClaudeLineDecoder& decoder() { return *decoder_; }

    // The name of `model` for a claim, sharing its text with the earlier claims of this scan that
    // name the same model.
    ClaudeModelName modelName(std::string_view model);

private:
    std::vector<ClaudeModelName> modelNames_;  // the models named so far (a bounded few)
    std::unique_ptr<ClaudeLineDecoder> decoder_;
    Date cachedDayStart_{};
    Date cachedNextDayStart_{};
    bool hasCachedDay_ = false;
};

} // namespace kestrevane
