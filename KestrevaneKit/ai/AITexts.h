#pragma once
// User-visible texts of the AI readers and calculations, in one place.
#include <QString>

namespace kestrevane::aitexts {

inline QString dailyComparison() { return QStringLiteral("Daily comparison"); }
inline QString today() { return QStringLiteral("Today"); }
inline QString yesterday() { return QStringLiteral("Yesterday"); }
inline QString weeklyComparison() { return QStringLiteral("Weekly comparison"); }
inline QString thisWeek() { return QStringLiteral("This week"); }
inline QString previousWeek() { return QStringLiteral("Previous week"); }
inline QString localUsagePlan() { return QStringLiteral("LOCAL USAGE"); }

// Log folder access control.
inline QString notSelected() { return QStringLiteral("Not selected"); }
inline QString remove() { return QStringLiteral("Remove"); }
inline QString waitingForSelection() { return QStringLiteral("Waiting for selection\u2026"); }
inline QString chooseClaudeFolder() { return QStringLiteral("Choose .claude folder\u2026"); }
inline QString chooseCodexFolder() { return QStringLiteral("Choose .codex folder\u2026"); }
inline QString chooseClaudeMessage() {
    return QStringLiteral("Choose the .claude folder containing your local Claude Code usage. Hidden files are visible.");
}
inline QString chooseCodexMessage() {
    return QStringLiteral("Choose the .codex folder containing your local Codex sessions. Hidden files are visible.");
}
inline QString claudeFolderInvalid() {
    return QStringLiteral("That folder doesn't contain Claude Code's logs (a \u201cprojects\u201d folder). "
                          "Choose the .claude folder in your home folder.");
}
inline QString codexFolderInvalid() {
    return QStringLiteral("That folder doesn't contain Codex's logs (a \u201csessions\u201d folder). "
                          "Choose the .codex folder in your home folder.");
}
inline QString choosePrompt() { return QStringLiteral("Choose"); }

// Log line of both readers (logLine adds the "Kestrevane: " prefix).
inline QString logHandleCloseFailed(const QString& error) { return QStringLiteral("log handle close failed: %1").arg(error); }

} // namespace kestrevane::aitexts

// ---- The Codex usage reader: the labels it puts into the snapshot and the ledger, and its log
// lines.
namespace kestrevane::CodexTexts {

// Attribution of turns whose session named no model or working folder.
inline QString unknownModel() { return QStringLiteral("Unknown model"); }
inline QString unattributed() { return QStringLiteral("Unattributed"); }

// Plan label without a plan.
inline QString noPlan() { return QStringLiteral("—"); }

// Age of the data: a whole number directly followed by its unit.
inline QString secondsAgo(long long n) { return QStringLiteral("%1s ago").arg(n); }
inline QString minutesAgo(long long n) { return QStringLiteral("%1m ago").arg(n); }
inline QString hoursAgo(long long n) { return QStringLiteral("%1h ago").arg(n); }
inline QString daysAgo(long long n) { return QStringLiteral("%1d ago").arg(n); }

// Log lines (logLine adds the "Kestrevane: " prefix).
inline QString metadataUnavailable(const QString& error) { return QStringLiteral("Codex usage metadata unavailable: %1").arg(error); }
inline QString logReadFailed(const QString& error) { return QStringLiteral("Codex log read failed: %1").arg(error); }
inline QString ledgerSaveFailed(const QString& error) { return QStringLiteral("Codex cost ledger could not be saved: %1").arg(error); }

} // namespace kestrevane::CodexTexts

// ---- The Claude Code usage reader's log lines (logLine adds the "Kestrevane: " prefix).
namespace kestrevane::ClaudeTexts {

inline QString logReadFailed(const QString& error) { return QStringLiteral("Claude log read failed: %1").arg(error); }
inline QString cacheSaveFailed(const QString& reason) {
    return QStringLiteral("Claude usage cache could not be saved: %1").arg(reason);
}

} // namespace kestrevane::ClaudeTexts
