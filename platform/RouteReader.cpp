/*
 * Picks the default route out of the kernel's IPv4 route table. read() fetches the text and
 * parse() makes one pass over it, keeping the best route so far and its metric; unusable lines are
 * skipped without failing the whole read.
 */
#include "platform/RouteReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

RouteReader::RouteReader(QString root) : file_(rootedPath(root, QStringLiteral("proc/net/route"))) {}

std::optional<DefaultRoute> RouteReader::read() const {
    const auto text = file_.readBytes(1 << 20);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::optional<DefaultRoute> RouteReader::parse(const QByteArray& text) {
    std::optional<DefaultRoute> best;
    std::uint64_t bestMetric = 0;
    bool header = true;
    forEachLine(text, [&](QByteArrayView line) {
        if (header) { header = false; return; } // "Iface Destination Gateway Flags ..."
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        const auto f = splitFields(line);
        if (f.size() < 8) return;
        if (f[1] != "00000000" || f[7] != "00000000") return;
        bool ok = false;
        const unsigned flags = f[3].toByteArray().toUInt(&ok, 16);
        if (!ok || !(flags & 0x1)) return; // RTF_UP
        const auto metric = parseUnsigned(f[6]);
        if (!metric) return;
        const QString name = QString::fromLocal8Bit(f[0]);
        if (name == QStringLiteral("lo")) return;
        const quint32 gw = f[2].toByteArray().toUInt(&ok, 16);
        if (!ok) return;
        // On equal metrics the earlier line stays.
        if (best && *metric >= bestMetric) return;
        DefaultRoute route;
        route.interfaceName = name;
        // On a little-endian machine 0101A8C0 is read from its lowest byte up: C0, A8, 01, 01
        // gives 192.168.1.1.
        if ((flags & 0x2) && gw != 0) { // RTF_GATEWAY; the address is in network byte order
            route.gateway = QStringLiteral("%1.%2.%3.%4")
                                .arg(gw & 0xff).arg((gw >> 8) & 0xff).arg((gw >> 16) & 0xff).arg(gw >> 24);
        }
        best = route;
        bestMetric = *metric;
    });
    return best;
}

} // namespace kestrevane::platform
