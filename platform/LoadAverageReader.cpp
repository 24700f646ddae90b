/*
 * Fetches the head of proc/loadavg under the given root through a kept descriptor and turns its
 * first three fields into numbers.
 */
#include "platform/LoadAverageReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

LoadAverageReader::LoadAverageReader(QString root)
    : file_(rootedPath(root, QStringLiteral("proc/loadavg"))) {}

std::optional<std::array<double, 3>> LoadAverageReader::read() const {
    const auto text = file_.readBytes(4096, &LoadAverageReader::hasEnough);
    if (!text) return std::nullopt;
    return parse(*text);
}

// One line: once it is in, the read that would find the end is not needed.
bool LoadAverageReader::hasEnough(QByteArrayView soFar) { return soFar.contains('\n'); }

std::optional<std::array<double, 3>> LoadAverageReader::parse(const QByteArray& text) {
    const auto fields = splitFields(QByteArrayView(text).trimmed());
    // Later fields are ignored: "0.52 0.40 0.31 1/812 4021" gives 0.52, 0.40 and 0.31. One
    // unparsable or negative number discards all three.
    if (fields.size() < 3) return std::nullopt;
    std::array<double, 3> load{};
    for (int i = 0; i < 3; ++i) {
        const auto v = parseDouble(fields[i]);
        if (!v || *v < 0) return std::nullopt;
        load[static_cast<size_t>(i)] = *v;
    }
    return load;
}

} // namespace kestrevane::platform
