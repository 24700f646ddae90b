/*
 * Fixes a scan's two cutoffs once from its start time and keeps small memos that spare repeated
 * work: shared model names and the bounds of the last day looked up.
 */
#include "ai/claude/ClaudeParseCtx.h"

#include "ai/claude/ClaudeCacheFile.h"
#include "ai/claude/ClaudeLineDecoder.h"

namespace kestrevane {

ClaudeParseCtx::ClaudeParseCtx(Date nowDate, AICalendar cal, std::int64_t cap, CancellationToken token)
    : now(nowDate), calendar(cal), recentCutoff(nowDate.adding(-21600)),
      claimCutoff(claudeClaimCutoff(cal, nowDate)), capBytes(cap), cancel(std::move(token)),
      decoder_(std::make_unique<ClaudeLineDecoder>()) {}

// Defined here, where ClaudeLineDecoder is a complete type, because unique_ptr must see it to
// delete it.
ClaudeParseCtx::~ClaudeParseCtx() = default;

ClaudeModelName ClaudeParseCtx::modelName(std::string_view model) {
    // A scan meets a handful of models; past this many, further ones are not shared.
    constexpr std::size_t kSharedModels = 64;
    for (const ClaudeModelName& name : modelNames_) {
        if (name.view() == model) {
            return name;
        }
    }
    ClaudeModelName name(model);
    if (modelNames_.size() < kSharedModels) {
        modelNames_.push_back(name);
    }
    return name;
}

Date ClaudeParseCtx::startOfDay(Date date) {
    if (hasCachedDay_ && date >= cachedDayStart_ && date < cachedNextDayStart_) {
        return cachedDayStart_;
    }
    const QDate day = calendar.localDate(date);
    cachedDayStart_ = calendar.startOf(day);
    // The calendar supplies the next day's start because a local day may last 23 or 25 hours; a
    // date equal to that start misses the remembered day.
    cachedNextDayStart_ = calendar.startOf(day.addDays(1));
    hasCachedDay_ = true;
    return cachedDayStart_;
}

} // namespace kestrevane
