#pragma once
// The primary IPv4 interface and router: the default route of /proc/net/route with the lowest
// metric. The loopback interface is never primary.
#include "platform/KeptFile.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrevane::platform {

struct DefaultRoute {
    QString interfaceName;
    QString gateway; // dotted IPv4, empty when the route has no gateway
    bool operator==(const DefaultRoute&) const = default;
};

class RouteReader {
public:
    explicit RouteReader(QString root = QStringLiteral("/"));
    // Nothing when the file is unreadable or holds no usable default route.
    std::optional<DefaultRoute> read() const;
    static std::optional<DefaultRoute> parse(const QByteArray& text);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
