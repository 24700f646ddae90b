#include "platform/InterfaceAddressReader.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace kestrevane::platform {

namespace {

// The interface's primary IPv4 address from the kernel (the first address carrying the name as
// its label: what the listing would give first); "" when it has none; nothing when the question
// could not be asked at all.
std::optional<QString> askKernel(const QByteArray& name) {
    // One socket for the process, never closed: a datagram socket that is never bound or used to
    // send costs a descriptor and nothing else.
    static const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0 || name.size() >= IFNAMSIZ) return std::nullopt;
    ifreq request{};
    std::memcpy(request.ifr_name, name.constData(), static_cast<std::size_t>(name.size()));
    request.ifr_addr.sa_family = AF_INET;
    if (::ioctl(probe, SIOCGIFADDR, &request) != 0) {
        // No such interface, or no IPv4 address on it: the answer is "none". Anything else
        // (a sandbox refusing the ioctl) leaves it to the listing.
        if (errno == ENODEV || errno == EADDRNOTAVAIL || errno == ENXIO) return QString();
        return std::nullopt;
    }
    if (request.ifr_addr.sa_family != AF_INET) return std::nullopt;
    sockaddr_in address{};
    std::memcpy(&address, &request.ifr_addr, sizeof address);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return std::nullopt;
    return QString::fromLatin1(text);
}

} // namespace

QString InterfaceAddressReader::ipv4Address(const QString& interfaceName) {
    if (interfaceName.isEmpty()) return {};
    if (auto answer = askKernel(interfaceName.toLocal8Bit())) return *answer;
    return ipv4AddressFromListing(interfaceName);
}

QString InterfaceAddressReader::ipv4AddressFromListing(const QString& interfaceName) {
    if (interfaceName.isEmpty()) return {};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    const QByteArray wanted = interfaceName.toLocal8Bit();
    QString result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || wanted != entry->ifa_name) continue;
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        char host[NI_MAXHOST] = {};
        if (::getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST) != 0) {
            continue;
        }
        result = QString::fromLatin1(host);
        break;
    }
    ::freeifaddrs(list);
    return result;
}

} // namespace kestrevane::platform
