#pragma once
// One-line log messages, each starting "Kestrevane: ".
#include <QString>

namespace kestrevane {

// Writes "Kestrevane: <message>" as one line to the log.
void logLine(const QString& message);

} // namespace kestrevane
