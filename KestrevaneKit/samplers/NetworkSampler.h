#pragma once
// The per-tick sampler of the `net` module: the primary interface and router from the default
// route, download and upload rates from the interfaces' byte counters, session totals, the IPv4
// address, the connection label and (read in the background at most every 10 s) the Wi-Fi link.
#include "core/NetSnapshot.h"
#include "core/Sampler.h"
#include "platform/NetInterfaceReader.h"
#include "platform/RouteChangeWatch.h"
#include "platform/RouteReader.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class NetworkSampler : public QObject, public Sampler {
    Q_OBJECT
public:
    struct Baseline {
        std::uint64_t rx = 0;
        std::uint64_t tx = 0;
        QString identity; // which interfaces the counters cover
        double time = 0;  // monotonic seconds
        bool operator==(const Baseline&) const = default;
    };
    // Empty texts and zeros mean unknown.
    struct WiFiLink {
        QString ssid;
        int rssi = 0;
        int txRateMbps = 0;
        QString band;
        QString name;
        int channel = 0;
        int channelWidthMHz = 0;
        int noise = 0;
        bool operator==(const WiFiLink&) const = default;
    };
    struct Rates {
        double downKBs = 0;
        double upKBs = 0;
        bool valid = false;
        std::uint64_t rxDelta = 0;
        std::uint64_t txDelta = 0;
    };
    // The IPv4 address of an interface; replaceable for tests.
    using AddressReader = std::function<QString(const QString& interfaceName)>;

    explicit NetworkSampler(const QString& root = QStringLiteral("/"), QObject* parent = nullptr);
    NetworkSampler(const QString& root, AddressReader addresses, QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::net}; }
    void sample(MetricStore& store) override;

    // Rates from a baseline to new counters (kB/s of 1,000 bytes).
    static Rates ratesBetween(const Baseline& previous, const Baseline& current);
    // The connection label for the primary interface; `kind` is what the hardware says it is.
    static QString connectionLabel(const QString& primary, const WiFiLink& wifi, const std::optional<QString>& kind);
    // What the hardware says an interface is ("Wi-Fi", "Ethernet" ...), or nothing.
    static std::optional<QString> kindFrom(const QString& name, const platform::InterfaceKindInfo& info);
    // The Wi-Fi link (blocking; runs off the main thread).
    static WiFiLink readWiFi(const QString& root);

    bool wifiReadRunning() const { return wifiRunning_; }

private:
    struct Counted {
        std::uint64_t rx = 0;
        std::uint64_t tx = 0;
        QString identity;
    };
    Counted readCounters(const QString& requested) const;
    std::optional<QString> kindOf(const QString& name, double now);
    void startWiFiReadIfDue(double now);

    QString root_;
    AddressReader addresses_;
    platform::RouteReader routes_;
    // On this machine's own network (not a recorded tree), the default route and the primary
    // interface's address are read again only after the kernel reported a change.
    std::unique_ptr<platform::RouteChangeWatch> routeWatch_;
    std::optional<platform::DefaultRoute> route_;
    QString address_;
    platform::NetInterfaceReader interfaces_;

    std::optional<Baseline> previous_;
    std::uint64_t sessionRxBytes_ = 0;
    std::uint64_t sessionTxBytes_ = 0;
    WiFiLink cachedWiFi_;
    double lastWiFiRefresh_ = -std::numeric_limits<double>::infinity();
    bool wifiRunning_ = false;
    QHash<QString, QString> kinds_;  // found kinds, kept for the life of the sampler
    QHash<QString, double> misses_;  // when a lookup last found nothing
};

} // namespace kestrevane
