#pragma once
// Turns the events of one followed rollout into the limit part of a Codex snapshot: which
// rate-limit reading counts, the limit fields it gives, the burn rate, the plan label and the age
// of the data. The cost fields are left as the empty snapshot has them.
#include "ai/CancellationToken.h"
#include "ai/codex/CodexLimitReading.h"
#include "ai/codex/CodexTokenEvent.h"
#include "core/CodexSnapshot.h"
#include "core/Date.h"

#include <optional>
#include <vector>

namespace kestrevane::codex {

// One point of the primary window's use, for the burn rate.
struct BurnSample {
    Date date;
    double percent = 0;
    std::optional<double> resetsAt;
};

struct BuiltSnapshot {
    CodexSnapshot snapshot;
    std::optional<CodexLimitReading> reading;
};

// Absent when the events hold no token event (or the work was cancelled). `fallback` is the
// log's modification date, used as lastEventAt when no token event carries a timestamp.
std::optional<BuiltSnapshot> buildSnapshot(const std::vector<CodexEvent>& events, Date fallback, Date now,
                                           const CancellationToken* cancel = nullptr);

// The reading of a token event; absent when neither window has a used percentage.
std::optional<CodexLimitReading> limitReading(const CodexTokenEvent& event);

// Percentage points per hour over the last hour of samples sharing the newest reset time.
double burnRate(const std::vector<BurnSample>& samples);

// Rewrites the limit fields, plan label, limitEventAt, dataAge and stale from the reading.
void applyLimits(const std::optional<CodexLimitReading>& reading, CodexSnapshot& snapshot, Date now,
                 double burnRate);

// "PRO", "PROLITE", "FREE", any other plan upper-cased, "—" without one.
QString planLabel(const std::optional<QString>& planType);

// "42s ago", "5m ago", "3h ago", "2d ago" (negative ages count as 0).
QString ageText(double seconds);

} // namespace kestrevane::codex
