#pragma once
// /proc/pressure/memory (pressure stall information), where the kernel provides it.
#include "platform/KeptFile.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kestrevane::platform {

struct MemoryPressure {
    double someAvg10 = 0; // percent of the last 10 s in which some task stalled on memory
    double fullAvg10 = 0; // percent of the last 10 s in which all non-idle tasks stalled
};

class MemoryPressureReader {
public:
    explicit MemoryPressureReader(QString root = QStringLiteral("/"));
    // Nothing when the file is missing (kernel without PSI) or malformed.
    std::optional<MemoryPressure> read() const;
    static std::optional<MemoryPressure> parse(const QByteArray& text);
    // Whether a head of the file holds every line `parse` reads: the read stops there.
    static bool hasEnough(QByteArrayView textSoFar);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
