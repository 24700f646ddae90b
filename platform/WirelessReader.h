#pragma once
// The Wi-Fi link from /proc/net/wireless: which interface is wireless, its signal and noise.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrevane::platform {

struct WirelessLink {
    QString interfaceName;
    int signalDbm = 0; // 0 when the driver does not report a level in dBm
    int noiseDbm = 0;  // 0 when unknown
    bool operator==(const WirelessLink&) const = default;
};

class WirelessReader {
public:
    explicit WirelessReader(QString root = QStringLiteral("/"));
    // The first wireless interface listed; nothing when the file is missing or lists none.
    std::optional<WirelessLink> read() const;
    static std::optional<WirelessLink> parse(const QByteArray& text);

private:
    QString path_;
};

} // namespace kestrevane::platform
