// The network sampler over recorded trees: rates in kB/s (1,000 bytes), the 0.5 s gate, invalid
// jumps, the primary interface, counting without one, labels and the Wi-Fi link.
#include "MachineTreeCopy.h"

#include "core/MetricStore.h"
#include "samplers/NetworkSampler.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using samplertest::MachineTreeCopy;
using samplertest::settleBackgroundWork;

namespace {

// Stands in for the system's address lookup and ignores the interface name. The lambda keeps the
// pointer, not the text, so the argument must outlive the sampler; string literals do.
NetworkSampler::AddressReader fixedAddress(const char* address) {
    return [address](const QString&) { return QString::fromLatin1(address); };
}

// The clock is set before sampling because rates and intervals are worked out from the store's
// time, in seconds.
void tickAt(NetworkSampler& sampler, MetricStore& store, double t) {
    store.setMonotonicNow(t);
    sampler.sample(store);
}

// Writes both counters, creating the interface's directories when the recorded tree lacks them.
void setCounters(const MachineTreeCopy& tree, const char* name, std::uint64_t rx, std::uint64_t tx) {
    tree.write(QStringLiteral("sys/class/net/%1/statistics/rx_bytes").arg(QLatin1String(name)), QByteArray::number(rx) + "\n");
    tree.write(QStringLiteral("sys/class/net/%1/statistics/tx_bytes").arg(QLatin1String(name)), QByteArray::number(tx) + "\n");
}

} // namespace

TEST(NetworkSampler, RatesBetweenBaselines) {
    using B = NetworkSampler::Baseline;
    // A baseline holds received bytes, sent bytes, interface and time. In the first case 2000
    // bytes in 2 s give 1.0 kB/s. A counter that went back counts as 0 for its own direction and
    // leaves the other valid, while a change of interface, no elapsed time, or a switch between
    // all zeros and real counts voids the whole pair. The two large cases place the plausibility
    // limit between 2e7 and 3e7 kB/s.
    struct Case { const char* what; B before, after; bool valid; double down, up; };
    const Case cases[] = {
        {"normal", {1000, 500, "en0", 0}, {3000, 1500, "en0", 2}, true, 1.0, 0.5},
        {"2e10 in 1 s", {0, 1, "en0", 0}, {20'000'000'000ull, 1, "en0", 1}, true, 2e7, 0},
        {"3e10 in 1 s", {0, 1, "en0", 0}, {30'000'000'000ull, 1, "en0", 1}, false, 0, 0},
        {"zeros after counters", {100, 100, "en0", 0}, {0, 0, "en0", 1}, false, 0, 0},
        {"counters after zeros", {0, 0, "en0", 0}, {100, 100, "en0", 1}, false, 0, 0},
        {"zeros twice", {0, 0, "en0", 0}, {0, 0, "en0", 1}, true, 0, 0},
        {"counter went back", {5000, 100, "en0", 0}, {1000, 1100, "en0", 1}, true, 0, 1.0},
        {"other interface", {0, 1, "en0", 0}, {10, 1, "en1", 1}, false, 0, 0},
        {"no time", {0, 1, "en0", 1}, {10, 1, "en0", 1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto r = NetworkSampler::ratesBetween(c.before, c.after);
        EXPECT_EQ(r.valid, c.valid) << c.what;
        EXPECT_DOUBLE_EQ(r.downKBs, c.down) << c.what;
        EXPECT_DOUBLE_EQ(r.upKBs, c.up) << c.what;
        if (!c.valid) {
            // A void pair must carry no bytes either, or a total summed from the deltas would take
            // in the jump.
            EXPECT_EQ(r.rxDelta + r.txDelta, 0u) << c.what;
        }
    }
}

TEST(NetworkSampler, ConnectionLabels) {
    NetworkSampler::WiFiLink wifi;
    wifi.name = QStringLiteral("wlp2s0");
    wifi.rssi = -50;
    NetworkSampler::WiFiLink none;
    const std::optional<QString> noKind;
    // A kind known from the hardware wins over the name: enx001122 would otherwise match the "en"
    // names that give Ethernet. Without a kind the name's prefix decides, and an unrecognised name
    // is shown as it is. With no primary interface, a Wi-Fi link still gives "Wi-Fi".
    struct Case { const char* primary; NetworkSampler::WiFiLink link; std::optional<QString> kind; const char* label; };
    const Case cases[] = {
        {"", wifi, noKind, "Wi-Fi"},
        {"", none, noKind, "Not connected"},
        {"wlp2s0", wifi, noKind, "Wi-Fi"},
        {"enx001122", none, QStringLiteral("iPhone USB"), "iPhone USB"},
        {"utun3", none, noKind, "VPN"},
        {"wg0", none, noKind, "VPN"},
        {"tun0", none, noKind, "VPN"},
        {"tap1", none, noKind, "VPN"},
        {"ppp0", none, noKind, "VPN"},
        {"en7", none, noKind, "Ethernet"},
        {"eth0", none, noKind, "Ethernet"},
        {"wlan0", none, noKind, "Wi-Fi"},
        {"bridge100", none, noKind, "Bridge"},
        {"awdl0", none, noKind, "awdl0"},
        {"docker0", none, noKind, "docker0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkSampler::connectionLabel(QString::fromLatin1(c.primary), c.link, c.kind),
                  QString::fromUtf8(c.label)) << c.primary;
    }
}

TEST(NetworkSampler, KindsFromTheHardware) {
    using I = platform::InterfaceKindInfo;
    // The Ethernet and iPhone rows differ only in name and driver, and bnep0 and docker0 carry
    // identical hardware details, so there the name alone tells them apart. No kind means the
    // label is left to the interface name.
    struct Case { const char* name; I info; std::optional<QString> kind; };
    const Case cases[] = {
        {"wlp2s0", I{true, true, 1, "iwlwifi"}, QStringLiteral("Wi-Fi")},
        {"enp3s0", I{false, true, 1, "e1000e"}, QStringLiteral("Ethernet")},
        {"enx0011", I{false, true, 1, "ipheth"}, QStringLiteral("iPhone USB")},
        {"thunderbolt0", I{false, true, 1, "thunderbolt-net"}, QStringLiteral("Thunderbolt")},
        {"bnep0", I{false, false, 1, ""}, QStringLiteral("Bluetooth")},
        {"docker0", I{false, false, 1, ""}, std::nullopt},
        {"wg0", I{false, false, 65534, ""}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(NetworkSampler::kindFrom(QString::fromLatin1(c.name), c.info), c.kind) << c.name;
}

TEST(NetworkSampler, PrimaryInterfaceRatesGateAndSessionTotals) {
    MachineTreeCopy tree("linux-vm");
    NetworkSampler sampler(tree.root(), fixedAddress("192.0.2.10"));
    MetricStore store;
    setCounters(tree, "eth0", 1'000'000, 500'000);
    tickAt(sampler, store, 50.0);
    NetSnapshot n = store.net();
    // The first tick only records a baseline, yet the interface, router, address and label are
    // already published.
    EXPECT_FALSE(n.rateValid);
    EXPECT_EQ(n.interface, QStringLiteral("eth0"));
    EXPECT_EQ(n.router, QStringLiteral("192.0.2.1"));
    EXPECT_EQ(n.ip, QStringLiteral("192.0.2.10"));
    EXPECT_EQ(n.linkLabel, QStringLiteral("Ethernet"));

    setCounters(tree, "eth0", 3'000'000, 600'000);
    tickAt(sampler, store, 51.0);
    n = store.net();
    ASSERT_TRUE(n.rateValid);
    // 2,000,000 bytes in 1 s are 2000 kB/s, and 100,000 sent bytes are 100 kB/s.
    EXPECT_DOUBLE_EQ(n.downKBs, 2000.0);
    EXPECT_DOUBLE_EQ(n.upKBs, 100.0);
    // Session totals use decimal gigabytes: 2,000,000 / 1e9 = 0.002.
    EXPECT_DOUBLE_EQ(n.sessionDownGB, 0.002);
    EXPECT_EQ(store.samples(HistoryKey::dn), std::vector<double>{2000.0});

    // 0.3 s later: the same rates, nothing pushed, baseline kept.
    setCounters(tree, "eth0", 9'000'000, 600'000);
    tickAt(sampler, store, 51.3);
    EXPECT_DOUBLE_EQ(store.net().downKBs, 2000.0);
    EXPECT_EQ(store.samples(HistoryKey::dn).size(), 1u);
    // The counters have not changed since 51.3, so a baseline moved by the gated tick would give a
    // rate of 0 here.
    tickAt(sampler, store, 52.0);
    EXPECT_DOUBLE_EQ(store.net().downKBs, 6000.0); // 6e6 bytes over 51 -> 52
    // 2e6 + 6e6 bytes: the gated tick neither loses bytes nor counts them twice.
    EXPECT_DOUBLE_EQ(store.net().sessionDownGB, 0.008);
}

TEST(NetworkSampler, SwitchingThePrimaryInterfaceGivesOneInvalidSample) {
    MachineTreeCopy tree("linux-vm");
    tree.write("sys/class/net/eth1/flags", "0x1003\n");
    tree.write("sys/class/net/eth1/type", "1\n");
    // eth1 starts far above eth0's counters, so subtracting across the two interfaces would show
    // as a huge jump.
    setCounters(tree, "eth1", 90'000'000'000ull, 1);
    NetworkSampler sampler(tree.root(), fixedAddress(""));
    MetricStore store;
    setCounters(tree, "eth0", 1000, 1000);
    tickAt(sampler, store, 1.0);
    setCounters(tree, "eth0", 2000, 1000);
    tickAt(sampler, store, 2.0);
    const double sessionBefore = store.net().sessionDownGB;
    // Moves the default route to eth1. The gateway is hexadecimal with its lowest byte first, so
    // 0100000A is read from the end as 0A.00.00.01, which is 10.0.0.1.
    tree.write("proc/net/route", "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
                                 "eth1\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    tickAt(sampler, store, 3.0);
    EXPECT_FALSE(store.net().rateValid);
    EXPECT_DOUBLE_EQ(store.net().downKBs, 0.0);
    EXPECT_DOUBLE_EQ(store.net().sessionDownGB, sessionBefore); // no jump
    EXPECT_EQ(store.net().router, QStringLiteral("10.0.0.1"));
    setCounters(tree, "eth1", 90'000'005'000ull, 1);
    // The invalid tick left a baseline on eth1, so this one is valid again: 5000 bytes in 1 s.
    tickAt(sampler, store, 4.0);
    EXPECT_TRUE(store.net().rateValid);
    EXPECT_DOUBLE_EQ(store.net().downKBs, 5.0);
}

TEST(NetworkSampler, WithoutARouteEveryUpInterfaceButLoopbackCounts) {
    MachineTreeCopy tree("linux-laptop-wifi");
    tree.remove("proc/net/route");
    // A remaining wireless link would turn the label into "Wi-Fi" even without a primary
    // interface.
    tree.remove("proc/net/wireless");
    // The reader would return an address if asked, so the empty address below shows that none is
    // published without a primary interface.
    NetworkSampler sampler(tree.root(), fixedAddress("10.9.9.9"));
    MetricStore store;
    tickAt(sampler, store, 1.0);
    setCounters(tree, "wg0", 4000 + 1000, 5000);
    // Loopback gets a large count so that including it by mistake would swamp the expected rate.
    setCounters(tree, "lo", 9'000'000, 9'000'000);
    tickAt(sampler, store, 2.0);
    const NetSnapshot n = store.net();
    EXPECT_TRUE(n.interface.isEmpty());
    EXPECT_TRUE(n.ip.isEmpty());
    EXPECT_TRUE(n.router.isEmpty());
    EXPECT_EQ(n.linkLabel, QStringLiteral("Not connected"));
    ASSERT_TRUE(n.rateValid); // wg0 + wlp2s0 (enp0s31f6 is down, lo is loopback)
    // Only wg0 moved, by 1000 bytes in 1 s; wlp2s0 is counted too but adds nothing.
    EXPECT_DOUBLE_EQ(n.downKBs, 1.0);
}

TEST(NetworkSampler, WiFiLinkReadInTheBackgroundAtMostEveryTenSeconds) {
    MachineTreeCopy tree("linux-laptop-wifi");
    NetworkSampler sampler(tree.root(), fixedAddress("192.168.2.20"));
    MetricStore store;
    tickAt(sampler, store, 0.0);
    EXPECT_TRUE(sampler.wifiReadRunning());
    EXPECT_EQ(store.net().interface, QStringLiteral("wlp2s0"));
    EXPECT_EQ(store.net().rssi, 0); // the link arrives with a later sample
    EXPECT_EQ(store.net().linkLabel, QStringLiteral("Wi-Fi")); // the interface is wireless hardware
    // Finishes the read and delivers its result, but the store shows the link only after the next
    // tick.
    settleBackgroundWork();
    EXPECT_FALSE(sampler.wifiReadRunning());
    tickAt(sampler, store, 1.0);
    NetSnapshot n = store.net();
    EXPECT_EQ(n.rssi, -48);
    EXPECT_EQ(n.wifiNoise, 0);
    EXPECT_EQ(n.linkLabel, QStringLiteral("Wi-Fi"));
    EXPECT_EQ(n.router, QStringLiteral("192.168.2.1"));
    EXPECT_TRUE(n.ssid.isEmpty());

    // The link is lost: seen only after the next read, 10 s after the last one started.
    tree.write("proc/net/wireless", "Inter-| sta-|\n face | tus |\n");
    // Only 9.9 s have passed since the read at 0.0 started, so no new one begins and the old
    // signal stays.
    tickAt(sampler, store, 9.9);
    settleBackgroundWork();
    tickAt(sampler, store, 9.95);
    EXPECT_EQ(store.net().rssi, -48);
    // Exactly 10 s is enough to start a read. This tick still publishes the old link, and the one
    // at 10.1 shows the loss.
    tickAt(sampler, store, 10.0);
    settleBackgroundWork();
    tickAt(sampler, store, 10.1);
    // A lost link puts the signal back to 0, the same value as before the first read.
    EXPECT_EQ(store.net().rssi, 0);
}
