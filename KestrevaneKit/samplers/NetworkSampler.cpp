/*
 * Builds one network reading per tick from the default route, the interfaces' byte counters and a
 * cached Wi-Fi link. sample() drives it all: it refreshes the route and address when the route may
 * have moved, reads the counters, measures them against the baseline in previous_, then publishes
 * the snapshot with its label. Wi-Fi is read on a pool thread and handed back through the
 * application's event loop, so a tick shows a link that an earlier tick asked for. That callback
 * and sample() share members without a lock, so sample() has to run on the application's thread.
 */
#include "samplers/NetworkSampler.h"

#include "core/MetricStore.h"
#include "platform/InterfaceAddressReader.h"
#include "platform/WirelessReader.h"
#include "samplers/RateInterval.h"
#include "samplers/SamplerTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace kestrevane {
namespace {

constexpr double wifiInterval = 10.0;
constexpr double kindRetryInterval = 60.0;
constexpr double maxBytesPerSecond = 2.5e10; // beyond this a jump is a reset, not traffic
constexpr unsigned iffUp = 0x1;
constexpr unsigned iffLoopback = 0x8;
constexpr int arphrdEther = 1;

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

} // namespace

// The nullptr becomes an empty AddressReader, which the constructor below replaces with the
// platform's reader.
NetworkSampler::NetworkSampler(const QString& root, QObject* parent) : NetworkSampler(root, nullptr, parent) {}

NetworkSampler::NetworkSampler(const QString& root, AddressReader addresses, QObject* parent)
    : QObject(parent), root_(root), addresses_(std::move(addresses)), routes_(root), interfaces_(root) {
    if (!addresses_) addresses_ = &platform::InterfaceAddressReader::ipv4Address;
    // Only the live root gets a route watch. With any other root routeWatch_ stays null, and
    // sample() then reads the route on every tick.
    if (QDir::cleanPath(root_) == QLatin1String("/")) {
        routeWatch_ = std::make_unique<platform::RouteChangeWatch>();
    }
}

// Returns a default Rates, invalid and with zero deltas, whenever the two readings can't be
// compared. Example: 3,000,000 bytes received over 2 s gives 3,000,000 / 1000 / 2 = 1500 kB/s
// down.
NetworkSampler::Rates NetworkSampler::ratesBetween(const Baseline& previous, const Baseline& current) {
    Rates rates;
    const double dt = current.time - previous.time;
    // A changed identity means the counters cover other interfaces, so their difference would not
    // be traffic.
    if (dt <= 0 || current.identity != previous.identity) return rates;
    const bool currentZero = current.rx == 0 && current.tx == 0;
    const bool previousZero = previous.rx == 0 && previous.tx == 0;
    if (currentZero != previousZero) return rates; // a failed read on one side
    // The counters are unsigned, so a plain subtraction would wrap to a huge number when one went
    // down. That direction counts as 0 while the other keeps its delta.
    const std::uint64_t rx = current.rx > previous.rx ? current.rx - previous.rx : 0;
    const std::uint64_t tx = current.tx > previous.tx ? current.tx - previous.tx : 0;
    // The limit grows with the time between readings: over 2 s up to 5e10 bytes pass, and more in
    // either direction rejects both.
    const double limit = dt * maxBytesPerSecond;
    if (static_cast<double>(rx) > limit || static_cast<double>(tx) > limit) return rates;
    rates.valid = true;
    rates.downKBs = static_cast<double>(rx) / 1000.0 / dt;
    rates.upKBs = static_cast<double>(tx) / 1000.0 / dt;
    rates.rxDelta = rx;
    rates.txDelta = tx;
    return rates;
}

// The order matters: the specific drivers come before the general Ethernet test, which would
// otherwise claim those that also report the Ethernet type and a device.
std::optional<QString> NetworkSampler::kindFrom(const QString& name, const platform::InterfaceKindInfo& info) {
    if (info.wireless) return networktexts::wifi();
    if (name.startsWith(QStringLiteral("bnep"))) return networktexts::bluetooth();
    if (info.driver == QStringLiteral("ipheth")) return networktexts::iPhoneUsb();
    if (info.driver == QStringLiteral("thunderbolt-net") || info.driver == QStringLiteral("thunderbolt_net")) {
        return networktexts::thunderbolt();
    }
    if (info.type == arphrdEther && info.hasDevice) return networktexts::ethernet();
    return std::nullopt;
}

// Goes from the surest evidence to the weakest: the interface the Wi-Fi reading names, then the
// hardware kind, then a guess from the name's prefix. With no kind, "wg0" becomes VPN and "enp3s0"
// Ethernet, while a name no prefix matches is shown as it is. Without a primary interface, a
// nonzero signal still counts as Wi-Fi.
QString NetworkSampler::connectionLabel(const QString& primary, const WiFiLink& wifi,
                                        const std::optional<QString>& kind) {
    if (primary.isEmpty()) return wifi.rssi != 0 ? networktexts::wifi() : networktexts::notConnected();
    if (!wifi.name.isEmpty() && primary == wifi.name) return networktexts::wifi();
    if (kind) return *kind;
    if (startsWithAny(primary, {"utun", "ipsec", "ppp", "tun", "tap", "wg"})) return networktexts::vpn();
    if (startsWithAny(primary, {"en", "eth"})) return networktexts::ethernet();
    if (primary.startsWith(QStringLiteral("wl"))) return networktexts::wifi();
    if (primary.startsWith(QStringLiteral("bridge"))) return networktexts::bridge();
    return primary;
}

NetworkSampler::WiFiLink NetworkSampler::readWiFi(const QString& root) {
    WiFiLink link;
    if (const auto wireless = platform::WirelessReader(root).read()) {
        link.name = wireless->interfaceName;
        link.rssi = wireless->signalDbm;
        link.noise = wireless->noiseDbm;
    }
    return link;
}

// With a named interface a failed read leaves both counts at 0 under the same identity, which
// ratesBetween recognises. With an empty name it sums the interfaces that are up and not loopback.
NetworkSampler::Counted NetworkSampler::readCounters(const QString& requested) const {
    Counted counted;
    if (!requested.isEmpty()) {
        counted.identity = requested;
        if (const auto c = interfaces_.counters(requested)) {
            counted.rx = c->rxBytes;
            counted.tx = c->txBytes;
        }
        return counted;
    }
    QStringList names;
    for (const QString& name : interfaces_.names()) {
        const auto flags = interfaces_.flags(name);
        // Both bits are masked and compared with "up" alone: 0x1 passes, while 0x9 (up and
        // loopback) and 0x0 are skipped.
        if (!flags || (*flags & (iffUp | iffLoopback)) != iffUp) continue;
        const auto c = interfaces_.counters(name);
        if (!c) continue;
        names.append(name);
        counted.rx += c->rxBytes;
        counted.tx += c->txBytes;
    }
    // Sorting makes the identity independent of the listing order, as in "eth0+wlan0". When an
    // interface joins or leaves, the identity changes, so its lifetime total is not taken for
    // traffic.
    names.sort();
    counted.identity = names.join(QLatin1Char('+'));
    return counted;
}

// Looks a kind up once and then answers from kinds_. A failure is remembered in misses_ and not
// tried again for kindRetryInterval seconds.
std::optional<QString> NetworkSampler::kindOf(const QString& name, double now) {
    if (name.isEmpty()) return std::nullopt;
    if (const auto found = kinds_.constFind(name); found != kinds_.cend()) return found.value();
    if (const auto miss = misses_.constFind(name); miss != misses_.cend() && now - miss.value() < kindRetryInterval) {
        return std::nullopt;
    }
    // The miss is noted before the lookup so that both failing returns below leave it in place;
    // only a found kind removes it.
    misses_.insert(name, now);
    const auto info = interfaces_.kindInfo(name);
    if (!info) return std::nullopt;
    const auto kind = kindFrom(name, *info);
    if (!kind) return std::nullopt;
    kinds_.insert(name, *kind);
    misses_.remove(name);
    return kind;
}

void NetworkSampler::startWiFiReadIfDue(double now) {
    if (wifiRunning_ || now - lastWiFiRefresh_ < wifiInterval) return;
    // The interval runs from start to start, and wifiRunning_ keeps a slow read from overlapping
    // with the next. The initial value of minus infinity makes the first read due at once.
    lastWiFiRefresh_ = now;
    wifiRunning_ = true;
    // The sampler may be destroyed while the read runs. The worker uses only its own copy of the
    // root, and self is tested and followed only in the queued callback.
    const QPointer<NetworkSampler> self(this);
    const QString root = root_;
    QThreadPool::globalInstance()->start([self, root] {
        const WiFiLink link = readWiFi(root);
        if (!QCoreApplication::instance()) return; // no event loop to hand the result to
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, link] {
                if (!self) return;
                self->cachedWiFi_ = link; // an empty link clears a lost Wi-Fi
                self->wifiRunning_ = false;
            },
            Qt::QueuedConnection);
    });
}

void NetworkSampler::sample(MetricStore& store) {
    const double now = store.monotonicNow();
    // Without a default route (offline, or the table could not be read) it is looked for every tick.
    const bool reported = routeWatch_ ? routeWatch_->changed() : true;
    const bool routeMoved = reported || !route_;
    if (routeMoved) route_ = routes_.read();
    const QString primary = route_ ? route_->interfaceName : QString();
    const QString router = route_ ? route_->gateway : QString();

    const Counted counted = readCounters(primary);
    NetSnapshot snapshot;
    bool pushRates = false;
    // Too soon for a new rate, so the store's last one is repeated. previous_ stays as it is, and
    // the bytes counted meanwhile fall into the next measured rate. A changed identity or a clock
    // that went back takes the other branch and sets a new baseline.
    if (previous_ && now - previous_->time >= 0 && now - previous_->time < minRateInterval &&
        counted.identity == previous_->identity) {
        snapshot.downKBs = store.net().downKBs;
        snapshot.upKBs = store.net().upKBs;
        snapshot.rateValid = store.net().rateValid;
    } else {
        const Baseline current{counted.rx, counted.tx, counted.identity, now};
        if (previous_) {
            const Rates rates = ratesBetween(*previous_, current);
            snapshot.downKBs = rates.downKBs;
            snapshot.upKBs = rates.upKBs;
            snapshot.rateValid = rates.valid;
            // An invalid result carries zero deltas, so the session totals don't move then.
            sessionRxBytes_ += rates.rxDelta;
            sessionTxBytes_ += rates.txDelta;
            pushRates = rates.valid;
        }
        previous_ = current;
    }

    // The address is read again only together with the route; on other ticks the snapshot repeats
    // address_.
    if (routeMoved) address_ = primary.isEmpty() ? QString() : addresses_(primary);
    snapshot.ip = address_;
    startWiFiReadIfDue(now);

    snapshot.router = router;
    snapshot.ssid = cachedWiFi_.ssid;
    snapshot.rssi = cachedWiFi_.rssi;
    snapshot.txRateMbps = cachedWiFi_.txRateMbps;
    snapshot.band = cachedWiFi_.band;
    snapshot.wifiChannel = cachedWiFi_.channel;
    snapshot.wifiChannelWidthMHz = cachedWiFi_.channelWidthMHz;
    snapshot.wifiNoise = cachedWiFi_.noise;
    snapshot.interface = primary;
    snapshot.sessionDownGB = static_cast<double>(sessionRxBytes_) / 1e9;
    snapshot.sessionUpGB = static_cast<double>(sessionTxBytes_) / 1e9;
    snapshot.linkLabel = connectionLabel(primary, cachedWiFi_, primary.isEmpty() ? std::nullopt : kindOf(primary, now));

    store.setNet(snapshot);
    // Only a freshly measured rate enters the history; a repeated or invalid one would add a false
    // point.
    if (pushRates) {
        store.push(HistoryKey::dn, snapshot.downKBs);
        store.push(HistoryKey::up, snapshot.upKBs);
    }
}

} // namespace kestrevane
