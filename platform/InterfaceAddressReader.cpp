#include "platform/InterfaceAddressReader.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kestrevane::platform {

QString InterfaceAddressReader::ipv4Address(const QString& interfaceName) {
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
