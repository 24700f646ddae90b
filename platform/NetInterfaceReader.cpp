/*
 * Answers questions about network interfaces from sysfs and proc/net/dev under a given root. Names
 * from outside pass safeName before they become part of a path. Byte counters come from the shared
 * device list when it has a usable line for the interface, and otherwise from the interface's own
 * statistics files. Failures come back as nullopt, or as a default in the kind information.
 */
#include "platform/NetInterfaceReader.h"

#include "platform/ProcText.h"

#include <QFileInfo>

namespace kestrevane::platform {
namespace {

// Names are joined into paths, so a slash, "." or ".." would lead out of the interface's own
// folder.
bool safeName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}

} // namespace

NetInterfaceReader::NetInterfaceReader(QString root)
    : netDir_(rootedPath(root, QStringLiteral("sys/class/net/"))),
      deviceList_(rootedPath(root, QStringLiteral("proc/net/dev"))) {}

std::optional<InterfaceCounters> NetInterfaceReader::countersFromDeviceList(QByteArrayView text,
                                                                           QByteArrayView name) {
    // "  eth0: <rx bytes> <rx packets> … (8 receive fields) <tx bytes> …"; the name may be padded,
    // and old kernels wrote no space between the colon and a long first number.
    std::optional<InterfaceCounters> found;
    forEachLine(text, [&](QByteArrayView line) {
        if (found) return;
        const qsizetype colon = line.indexOf(':');
        // The heading lines hold no colon and drop out here. Trimming removes the padding before
        // the name.
        if (colon < 0 || line.first(colon).trimmed() != name) return;
        const auto fields = splitFields(line.sliced(colon + 1));
        if (fields.size() < 16) return;
        const auto rx = parseUnsigned(fields[0]);
        // The eight receive fields take indexes 0 to 7, so sent bytes are at 8. Splitting after
        // the colon makes "eth0:1234" and "eth0: 1234" read alike.
        const auto tx = parseUnsigned(fields[8]);
        if (rx && tx) found = InterfaceCounters{*rx, *tx};
    });
    return found;
}

QStringList NetInterfaceReader::names() const {
    QStringList list = folderEntries(netDir_);
    // bonding_masters is a control file of the bonding driver that sits among the interface
    // folders.
    list.removeIf([](const QString& n) { return !safeName(n) || n == QStringLiteral("bonding_masters"); });
    list.sort();
    return list;
}

std::optional<unsigned> NetInterfaceReader::flags(const QString& name) const {
    if (!safeName(name)) return std::nullopt;
    const auto text = readFileBytes(netDir_ + name + QStringLiteral("/flags"), 64);
    if (!text) return std::nullopt;
    bool ok = false;
    const QByteArray t = text->trimmed();
    // The kernel writes hexadecimal, so "0x1003" becomes 4099; text without the prefix is read as
    // decimal.
    const unsigned value = t.startsWith("0x") ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<InterfaceCounters> NetInterfaceReader::counters(const QString& name) const {
    if (!safeName(name)) return std::nullopt;
    if (const auto list = deviceList_.readBytes(256 * 1024, &wholeAfterAShortFirstRead)) {
        // An interface missing from the list, or with a malformed line, falls through to its
        // statistics files.
        if (const auto listed = countersFromDeviceList(*list, name.toLocal8Bit())) return listed;
    }
    const QString base = netDir_ + name + QStringLiteral("/statistics/");
    const auto rx = readFileBytes(base + QStringLiteral("rx_bytes"), 64);
    const auto tx = readFileBytes(base + QStringLiteral("tx_bytes"), 64);
    if (!rx || !tx) return std::nullopt;
    const auto r = parseUnsigned(QByteArrayView(*rx).trimmed());
    const auto t = parseUnsigned(QByteArrayView(*tx).trimmed());
    if (!r || !t) return std::nullopt;
    return InterfaceCounters{*r, *t};
}

std::optional<InterfaceKindInfo> NetInterfaceReader::kindInfo(const QString& name) const {
    if (!safeName(name)) return std::nullopt;
    const QString base = netDir_ + name;
    if (!QFileInfo::exists(base)) return std::nullopt;
    InterfaceKindInfo info;
    info.wireless = QFileInfo::exists(base + QStringLiteral("/wireless")) ||
                    QFileInfo::exists(base + QStringLiteral("/phy80211"));
    info.hasDevice = QFileInfo::exists(base + QStringLiteral("/device"));
    if (const auto type = readFileBytes(base + QStringLiteral("/type"), 64)) {
        // Out-of-range or unreadable values leave type at -1; the bound also keeps the cast to int
        // exact.
        if (const auto v = parseUnsigned(QByteArrayView(*type).trimmed()); v && *v < 65536) {
            info.type = static_cast<int>(*v);
        }
    }
    const QFileInfo driver(base + QStringLiteral("/device/driver"));
    // The link's target ends in the driver's name: a target ending in "drivers/e1000e" gives
    // "e1000e".
    if (driver.isSymLink()) info.driver = QFileInfo(driver.symLinkTarget()).fileName();
    return info;
}

} // namespace kestrevane::platform
