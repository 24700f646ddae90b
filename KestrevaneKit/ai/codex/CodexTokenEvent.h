#pragma once
// The decoded events of a rollout line: a token count, or the model of the turns that follow.
#include "ai/codex/CodexLimitWindow.h"
#include "core/AITokenBreakdown.h"
#include "core/Date.h"

#include <QString>
#include <optional>

namespace kestrevane {

struct CodexTokenEvent {
    std::optional<Date> timestamp;
    std::optional<QString> planType;
    std::optional<QString> limitID;
    std::optional<CodexLimitWindow> primary;
    std::optional<CodexLimitWindow> secondary;
    bool hasCumulative = false;  // "total_token_usage" was an object
    std::optional<double> cumulativeTotal;
    std::optional<double> cumulativeInput;
    std::optional<double> cumulativeCached;
    std::optional<double> lastTotal;
    std::optional<AITokenBreakdown> lastBreakdown;

    friend bool operator==(const CodexTokenEvent&, const CodexTokenEvent&) = default;
};

// Exactly one field is set: `model` for a turn context, `usage` for a token count.
struct CodexEvent {
    std::optional<QString> model;
    std::optional<CodexTokenEvent> usage;

    friend bool operator==(const CodexEvent&, const CodexEvent&) = default;
};

} // namespace kestrevane
