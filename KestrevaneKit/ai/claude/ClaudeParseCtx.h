#pragma once
// The context that every read of one Claude Code scan shares.
#include "ai/AICalendar.h"
#include "ai/CancellationToken.h"
#include "core/Date.h"

#include <cstdint>
#include <memory>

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
    std::int64_t capBytes;    // a first read of a larger log starts at its tail
    CancellationToken cancel;

    bool isCancelled() const { return cancel.isCancelled(); }

    // Local start of the day containing `date` (remembers the last day for speed).
    Date startOfDay(Date date);

    // Decoder state reused across lines.
    ClaudeLineDecoder& decoder() { return *decoder_; }

private:
    std::unique_ptr<ClaudeLineDecoder> decoder_;
    Date cachedDayStart_{};
    Date cachedNextDayStart_{};
    bool hasCachedDay_ = false;
};

} // namespace kestrevane
