#pragma once
// One rate-limit window of a Codex reading.
#include <optional>

namespace kestrevane {

struct CodexLimitWindow {
    std::optional<double> usedPercent;  // percent of the window's allowance used
    std::optional<int> windowMinutes;   // the window's length
    std::optional<double> resetsAt;     // seconds since 1970-01-01 UTC

    friend bool operator==(const CodexLimitWindow&, const CodexLimitWindow&) = default;
};

} // namespace kestrevane
