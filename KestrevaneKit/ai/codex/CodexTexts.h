#pragma once
// Texts of the Codex usage reader: the labels it puts into the snapshot and the ledger, and its
// log lines.
#include <QString>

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
