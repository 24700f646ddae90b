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

// Countdowns, the session pace line, counts and insights of the AI panels.
inline QString notAvailable() { return QStringLiteral("n/a"); }
inline QString paceHitsCap(const QString& time) {
    return QStringLiteral("On pace to hit the session cap \u2248 %1 \u2014 before reset").arg(time);
}
inline QString paceCapReached() { return QStringLiteral("Session cap reached \u2014 waiting for reset"); }
inline QString paceClears(const QString& percent) {
    return QStringLiteral("On pace to clear this window at %1% \u2014 under the cap").arg(percent);
}
inline QString countdownDays(long long days, long long hours) { return QStringLiteral("%1d %2h").arg(days).arg(hours); }
inline QString countdownHours(long long hours, long long minutes) { return QStringLiteral("%1h %2m").arg(hours).arg(minutes); }
inline QString countdownMinutes(long long minutes, long long seconds) {
    return QStringLiteral("%1m %2s").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}
inline QString thousands(const QString& n) { return n + QStringLiteral("K"); }
inline QString millions(const QString& n) { return n + QStringLiteral("M"); }
inline QString billions(const QString& n) { return n + QStringLiteral("B"); }
inline QString dollarPrefix() { return QStringLiteral("$"); }
inline QString todayLower() { return QStringLiteral("today"); }
inline QString biggestDay(qsizetype days, const QString& day) {
    return QStringLiteral("Biggest day, last %1 days (%2)").arg(QString::number(days), day);
}
inline QString topModel() { return QStringLiteral("Top model, last 7 days"); }
inline QString topProjectToday() { return QStringLiteral("Top project today"); }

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
