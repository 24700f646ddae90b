#pragma once
// /proc/loadavg: the 1-, 5- and 15-minute load averages.
#include "platform/KeptFile.h"
#include <QString>
#include <array>
#include <optional>

namespace kestrevane::platform {

class LoadAverageReader {
public:
    explicit LoadAverageReader(QString root = QStringLiteral("/"));
    // Nothing unless all three numbers are present and finite.
    std::optional<std::array<double, 3>> read() const;
    static std::optional<std::array<double, 3>> parse(const QByteArray& text);
    // Whether a head of the file holds every line `parse` reads: the read stops there.
    static bool hasEnough(QByteArrayView textSoFar);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
