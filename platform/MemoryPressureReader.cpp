/*
 * Reads the ten-second memory stall percentages from proc/pressure/memory through a kept
 * descriptor, stopping once both lines are in.
 */
#include "platform/MemoryPressureReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

MemoryPressureReader::MemoryPressureReader(QString root)
    : file_(rootedPath(root, QStringLiteral("proc/pressure/memory"))) {}

std::optional<MemoryPressure> MemoryPressureReader::read() const {
    const auto text = file_.readBytes(4096, &MemoryPressureReader::hasEnough);
    if (!text) return std::nullopt;
    return parse(*text);
}

// "some" then "full": once the second is in, the read that would find the end is not needed.
bool MemoryPressureReader::hasEnough(QByteArrayView soFar) { return holdsWholeLines(soFar, {"some ", "\nfull "}); }

std::optional<MemoryPressure> MemoryPressureReader::parse(const QByteArray& text) {
    std::optional<double> some;
    std::optional<double> full;
    forEachLine(text, [&](QByteArrayView line) {
        const auto parts = splitFields(line);
        if (parts.size() < 2) return;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (!parts[i].startsWith("avg10=")) continue;
            // Drops the six characters of "avg10=", so "avg10=1.50" yields 1.5. A bad or negative
            // number ends this line only, leaving its value unset.
            const auto value = parseDouble(parts[i].sliced(6));
            if (!value || *value < 0) return;
            if (parts[0] == "some") some = *value;
            else if (parts[0] == "full") full = *value;
        }
    });
    // The "some" figure is required, while a missing or malformed "full" line counts as 0.
    if (!some) return std::nullopt;
    return MemoryPressure{*some, full.value_or(0)};
}

} // namespace kestrevane::platform
