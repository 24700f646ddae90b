/*
 * Reads the kernel's wireless table with a size limit and keeps the first line shaped like an
 * interface row. The parsing is static and needs only the text, so it works without a reader or a
 * file.
 */
#include "platform/WirelessReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {
namespace {

// Levels are printed like "-52." (dBm) or, by drivers using relative units, as positive numbers.
int dbmOf(QByteArrayView token) {
    while (!token.isEmpty() && token.back() == '.') token.chop(1);
    const auto value = parseSigned(token);
    // Only -255 to -1 pass as dBm: "-40." gives -40, while "70." and "-256" both give 0.
    if (!value || *value >= 0 || *value <= -256) return 0;
    return static_cast<int>(*value);
}

} // namespace

WirelessReader::WirelessReader(QString root)
    : path_(rootedPath(root, QStringLiteral("proc/net/wireless"))) {}

std::optional<WirelessLink> WirelessReader::read() const {
    const auto text = readFileBytes(path_, 64 * 1024);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::optional<WirelessLink> WirelessReader::parse(const QByteArray& text) {
    std::optional<WirelessLink> link;
    forEachLine(text, [&](QByteArrayView line) {
        if (link) return;
        // " wlan0: 0000   70.  -40.  -256        0      0      0      0      0        0"
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return;
        const QByteArrayView name = line.first(colon).trimmed();
        // A space or bar before the colon marks heading text, not an interface name.
        if (name.isEmpty() || name.contains(' ') || name.contains('|')) return;
        const auto f = splitFields(line.sliced(colon + 1));
        // The fields after the colon are status, link, level and noise, so the row above yields
        // signal -40 and noise 0.
        if (f.size() < 4) return;
        WirelessLink found;
        found.interfaceName = QString::fromLocal8Bit(name);
        found.signalDbm = dbmOf(f[2]);
        found.noiseDbm = dbmOf(f[3]);
        link = found;
    });
    return link;
}

} // namespace kestrevane::platform
