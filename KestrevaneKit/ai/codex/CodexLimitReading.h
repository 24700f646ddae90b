#pragma once
// One rate-limit reading of Codex, as found in a token-count line.
#include "ai/codex/CodexLimitWindow.h"
#include "core/Date.h"

#include <QString>
#include <optional>

namespace kestrevane {

struct CodexLimitReading {
    std::optional<Date> timestamp;    // of the line it came from
    std::optional<QString> planType;
    std::optional<QString> limitID;   // absent or "codex": the main Codex limit
    std::optional<CodexLimitWindow> primary;
    std::optional<CodexLimitWindow> secondary;

    // Whether the reading belongs to the main Codex limit.
    bool isMain() const { return !limitID || *limitID == QLatin1String("codex"); }

    friend bool operator==(const CodexLimitReading&, const CodexLimitReading&) = default;
};

} // namespace kestrevane
