#pragma once
// User-visible texts of the processor reading.
#include <QString>

namespace kestrevane::cputexts {

// Shown with the top processes when some processes refused to be read.
inline QString ownProcessesOnly() {
    return QStringLiteral("Your processes only — Linux doesn't let apps measure system processes.");
}
// The processor name when the system names none.
inline QString unnamedProcessor() { return QStringLiteral("Processor"); }
// "<n>-core".
inline QString coreDescription(int logicalCores) { return QStringLiteral("%1-core").arg(logicalCores); }
// A process whose name cannot be read.
inline QString processFallbackName(qint32 pid) { return QStringLiteral("PID %1").arg(pid); }

} // namespace kestrevane::cputexts
