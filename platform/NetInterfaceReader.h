#pragma once
// Network interfaces from /sys/class/net: flags, byte counters and what kind of link each one is.
// The counters are read every tick: from /proc/net/dev (one kernel file for every interface, kept
// open), else from the interface's statistics/rx_bytes and tx_bytes.
#include "platform/KeptFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kestrevane::platform {

struct InterfaceCounters {
    std::uint64_t rxBytes = 0;
    std::uint64_t txBytes = 0;
};

// What the system tells about an interface's hardware, for naming the connection.
struct InterfaceKindInfo {
    bool wireless = false;   // has a "wireless" or "phy80211" entry
    bool hasDevice = false;  // backed by a device (not a purely virtual interface)
    int type = -1;           // ARPHRD type ("type"), -1 when unknown
    QString driver;          // device driver name ("e1000e", "ipheth" ...)
};

class NetInterfaceReader {
public:
    explicit NetInterfaceReader(QString root = QStringLiteral("/"));
    // Names of all interfaces, sorted.
    QStringList names() const;
    // The interface flags (IFF_*); nothing when unreadable.
    std::optional<unsigned> flags(const QString& name) const;
    // Both byte counters; nothing when either is unreadable.
    std::optional<InterfaceCounters> counters(const QString& name) const;
    // Nothing when the interface does not exist.
    std::optional<InterfaceKindInfo> kindInfo(const QString& name) const;

    // The counters of one interface in a /proc/net/dev text; nothing when it isn't listed or
    // its line is malformed.
    static std::optional<InterfaceCounters> countersFromDeviceList(QByteArrayView text, QByteArrayView name);

private:
    QString netDir_;
    KeptFile deviceList_;
};

} // namespace kestrevane::platform
