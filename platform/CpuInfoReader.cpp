/*
 * Finds a display name for the processor by scanning the text of /proc/cpuinfo. brand reads the
 * file afresh on each call and leaves the choice to parseBrand, which works on bytes alone and
 * needs no file.
 */
#include "platform/CpuInfoReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

CpuInfoReader::CpuInfoReader(QString root) : path_(rootedPath(root, QStringLiteral("proc/cpuinfo"))) {}

std::optional<QString> CpuInfoReader::brand() const {
    const auto text = readFileBytes(path_, 4 << 20);
    if (!text) return std::nullopt;
    return parseBrand(*text);
}

std::optional<QString> CpuInfoReader::parseBrand(const QByteArray& text) {
    // Listed by preference, not file order: all lines are scanned first, so a "Hardware" value
    // wins even when "Model" comes earlier.
    static const char* const keys[] = {"model name", "Hardware", "Model"};
    QString found[3];
    forEachLine(text, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) return;
        const QByteArrayView key = line.first(colon).trimmed();
        for (int i = 0; i < 3; ++i) {
            if (found[i].isEmpty() && key == keys[i]) {
                found[i] = QString::fromUtf8(line.sliced(colon + 1).trimmed()).simplified();
            }
        }
    });
    for (const QString& value : found) {
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

} // namespace kestrevane::platform
