#pragma once
// User-visible texts of the memory reading.
#include <QString>

namespace kestrevane::memorytexts {

// A process whose name cannot be read.
inline QString processFallbackName(qint32 pid) { return QStringLiteral("pid %1").arg(pid); }

} // namespace kestrevane::memorytexts
