#pragma once
// Where Codex keeps its session rollouts, which files are rollouts, and the value rules for the
// numbers read from their lines.
#include "core/Date.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace kestrevane {

// The date of a file that was never read to its end, and of a file whose date is unknown.
inline constexpr Date kCodexDistantPast{-63114076800.0};

// The line kinds and markers of a rollout.
inline constexpr const char* kCodexTokenCountMarker = "token_count";
inline constexpr const char* kCodexTurnContextMarker = "turn_context";
inline constexpr const char* kCodexSessionMetaMarker = "session_meta";
inline constexpr const char* kCodexRateLimitsMarker = "rate_limits";
// Only the first bytes of a line are searched for a marker.
inline constexpr std::size_t kCodexNeedleWindow = 2048;

// The sessions folder of a Codex root: the root itself when it is already named "sessions", with
// links on the way resolved (resolvedLogFolder); the walk below it follows no link.
QString codexSessionsFolder(const QString& root);

// A rollout is named "rollout-….jsonl" (exact, case-sensitive).
bool isCodexRolloutName(QStringView fileName);

// A JSON number read from a line (absent when the value was missing, not a number, or not
// representable as a double).
using CodexJsonNumber = std::optional<double>;

namespace CodexValues {
// Any finite number.
std::optional<double> number(CodexJsonNumber value);
// The whole part, the fraction dropped toward zero (clamped to the int range).
std::optional<int> integer(CodexJsonNumber value);
// Seconds since 1970 within 0 … 4,102,444,800 (2100-01-01), both ends included.
std::optional<double> unixTime(CodexJsonNumber value);
// A token count for the cost ledger: finite and within 0 … 2^63.
std::optional<double> tokenCount(CodexJsonNumber value);
} // namespace CodexValues

} // namespace kestrevane
