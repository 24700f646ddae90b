#pragma once
// IPv4 addresses of the network interfaces: the interface's own address as the kernel keeps it
// (one ioctl on a datagram socket kept for the purpose, read every tick), with getifaddrs as the
// fallback when that query can't be made.
#include <QString>

namespace kestrevane::platform {

class InterfaceAddressReader {
public:
    // The first IPv4 address of the interface in numeric form; empty when it has none.
    static QString ipv4Address(const QString& interfaceName);
    // The same, from the full getifaddrs listing only (the fallback, and the reference in tests).
    static QString ipv4AddressFromListing(const QString& interfaceName);
};

} // namespace kestrevane::platform
