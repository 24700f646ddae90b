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

} // namespace kestrevane::aitexts
