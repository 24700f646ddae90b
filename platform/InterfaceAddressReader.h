#pragma once
// IPv4 addresses of the network interfaces, from getifaddrs.
#include <QString>

namespace kestrevane::platform {

class InterfaceAddressReader {
public:
    // The first IPv4 address of the interface in numeric form; empty when it has none.
    static QString ipv4Address(const QString& interfaceName);
};

} // namespace kestrevane::platform
