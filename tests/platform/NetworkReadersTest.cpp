// Network readers over recorded trees: interfaces, default route, Wi-Fi link.
#include "platform/InterfaceAddressReader.h"
#include "platform/MachineFixture.h"
#include "platform/NetInterfaceReader.h"
#include "platform/RouteReader.h"
#include "platform/SysfsTreeBuilder.h"
#include "platform/WirelessReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

using namespace kestrevane::platform;

TEST(NetInterfaceReader, FlagsCountersAndKinds) {
    const NetInterfaceReader laptop(testsupport::fixture("linux-laptop-wifi"));
    EXPECT_EQ(laptop.names(), (QStringList{"enp0s31f6", "lo", "wg0", "wlp2s0"}));
    // The flags are the kernel's raw bits: 0x9 is IFF_UP (0x1) with IFF_LOOPBACK (0x8). The wired
    // port's 0x1002 is IFF_MULTICAST (0x1000) with IFF_BROADCAST (0x2), so it is listed although
    // it is not up.
    EXPECT_EQ(laptop.flags(QStringLiteral("lo")), 0x9u);
    EXPECT_EQ(laptop.flags(QStringLiteral("enp0s31f6")), 0x1002u);
    const auto wifi = laptop.counters(QStringLiteral("wlp2s0"));
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->rxBytes, 2000000000u);
    EXPECT_EQ(wifi->txBytes, 300000000u);
    const auto kind = laptop.kindInfo(QStringLiteral("wlp2s0"));
    ASSERT_TRUE(kind);
    EXPECT_TRUE(kind->wireless);
    EXPECT_EQ(kind->driver, QStringLiteral("iwlwifi"));
    // An interface without a device behind it still has a kind, with hasDevice false; an empty
    // result is kept for names that can't be read at all, as in the loop below.
    const auto wg = laptop.kindInfo(QStringLiteral("wg0"));
    ASSERT_TRUE(wg);
    EXPECT_FALSE(wg->hasDevice);
    EXPECT_EQ(wg->type, 65534);
    // Unknown or unsafe names read nothing.
    for (const char* name : {"eth9", "", "..", "../../proc"}) {
        EXPECT_FALSE(laptop.counters(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(laptop.kindInfo(QString::fromLatin1(name))) << name;
    }
}

TEST(RouteReader, DefaultRouteWithLowestMetric) {
    // The expected route is an optional, so a machine whose tree doesn't exist is checked in the
    // same loop: it has no route, and that is not an error.
    struct Case { const char* machine; std::optional<DefaultRoute> expected; };
    const Case cases[] = {
        {"linux-hybrid8", DefaultRoute{"enp3s0", "192.168.1.1"}},
        {"linux-vm", DefaultRoute{"eth0", "192.0.2.1"}},
        // wg0's default route has no gateway flag and metric 700; wlp2s0's metric 600 wins.
        {"linux-laptop-wifi", DefaultRoute{"wlp2s0", "192.168.2.1"}},
        {"no-such-machine", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RouteReader(testsupport::fixture(c.machine)).read(), c.expected) << c.machine;
}

TEST(RouteReader, IgnoresLoopbackDownRoutesAndGarbage) {
    const char* header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    // The three rows before tun0 have metric 0, which beats tun0's 50, so tun0 can win only if all
    // of them are dropped: lo although it is up, eth1 because flags 0002 lack the up bit 0001, and
    // eth2 because its gateway is no hexadecimal number.
    const QByteArray text = QByteArray(header) +
                            "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
                            "eth1\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" // not up
                            "eth2\t00000000\tzz\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                            "tun0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n";
    // Flags 0001 say up but not "has a gateway" (0002), so the route counts and its gateway is an
    // empty string, not 0.0.0.0.
    EXPECT_EQ(RouteReader::parse(text), (DefaultRoute{"tun0", ""}));
    EXPECT_FALSE(RouteReader::parse(header));
}

TEST(WirelessReader, SignalAndNoiseFromProcNetWireless) {
    EXPECT_EQ(WirelessReader(testsupport::fixture("linux-laptop-wifi")).read(), (WirelessLink{"wlp2s0", -48, 0}));
    EXPECT_FALSE(WirelessReader(testsupport::fixture("linux-vm")).read());
    // Relative (positive) levels are not dBm; a header-only file lists no link.
    EXPECT_EQ(WirelessReader::parse(" wlan0: 0000   70.  60.  0.  0 0 0 0 0 0\n"), (WirelessLink{"wlan0", 0, 0}));
    // After the colon come status, link quality, level and noise, each number with a trailing dot:
    // "-61." is read as -61 and "-92." as -92.
    EXPECT_EQ(WirelessReader::parse("wlan1: 0000 50. -61. -92. 0\n"), (WirelessLink{"wlan1", -61, -92}));
    EXPECT_FALSE(WirelessReader::parse("Inter-| sta-|   Quality\n face | tus | link level noise\n"));
    // A line cut off before the level gives no link at all, while the positive level above keeps
    // the link and reports 0.
    EXPECT_FALSE(WirelessReader::parse("wlan0: 0000 70.\n"));
}

// The byte counters come from the kernel's device list when it lists the interface, and from the
// interface's own statistics files otherwise.
TEST(NetInterfaceReader, CountersFromTheDeviceListElseFromTheStatisticsFiles) {
    testsupport::SysfsTree tree;
    // Received bytes are the first number after the colon and sent bytes the ninth, so eth0 gives
    // 4000000000 and 5000. The veth0 row stands before eth0 on purpose: a search that accepted the
    // end of a longer name would stop there and give 1 and 9.
    tree.write(QStringLiteral("proc/net/dev"),
               "Inter-|   Receive                                                |  Transmit\n"
               " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
               "    lo:     700       7    0    0    0     0          0         0      700       7    0    0    0     0       0          0\n"
               " veth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
               "  eth0:4000000000 30 0 0 0 0 0 0 5000 40 0 0 0 0 0 0\n"
               " wlan0: 12 34");
    // All three interfaces get the same statistics files, with values that differ from the list's,
    // so the result shows which source was used: 111 and 222 can only come from the files.
    for (const char* name : {"eth0", "wlan0", "lo"}) {
        const QString base = QStringLiteral("sys/class/net/%1/statistics/").arg(QLatin1String(name));
        tree.write(base + QStringLiteral("rx_bytes"), "111");
        tree.write(base + QStringLiteral("tx_bytes"), "222");
    }
    const NetInterfaceReader reader(tree.root());
    struct Case {
        const char* name;
        std::uint64_t rx, tx;
    };
    const Case cases[] = {
        {"eth0", 4000000000u, 5000}, // no space after the colon
        {"lo", 700, 700},
        {"wlan0", 111, 222},         // listed with a cut line: its own files
    };
    for (const Case& c : cases) {
        const auto counters = reader.counters(QString::fromLatin1(c.name));
        ASSERT_TRUE(counters) << c.name;
        EXPECT_EQ(counters->rxBytes, c.rx) << c.name;
        EXPECT_EQ(counters->txBytes, c.tx) << c.name;
    }
    // eth1 is neither in the list nor has statistics files: its counters are absent, not zero.
    EXPECT_FALSE(reader.counters(QStringLiteral("eth1")));
    const QByteArray list = "  eth0: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n   th0: 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9";
    // Only a whole name matches. "th" begins the second name and is part of the first, yet finds
    // nothing; "th0" must skip the eth0 row, which ends in it, and give 9 instead of 1.
    EXPECT_FALSE(NetInterfaceReader::countersFromDeviceList(list, "th"));
    EXPECT_EQ(NetInterfaceReader::countersFromDeviceList(list, "th0")->rxBytes, 9u);
    // A count that is no number makes the row unusable; it is not read as 0.
    EXPECT_FALSE(NetInterfaceReader::countersFromDeviceList(" eth0: x 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "eth0"));
}

TEST(InterfaceAddressReader, NoAddressForUnknownInterfaces) {
    EXPECT_TRUE(InterfaceAddressReader::ipv4Address(QString()).isEmpty());
    EXPECT_TRUE(InterfaceAddressReader::ipv4Address(QStringLiteral("no-such-if0")).isEmpty());
    EXPECT_EQ(InterfaceAddressReader::ipv4Address(QStringLiteral("lo")), QStringLiteral("127.0.0.1"));
    // IFNAMSIZ includes the terminating null, so a name four characters longer can't be an
    // interface's. It must give no address, not that of an interface whose name is its beginning.
    const QString tooLong(IFNAMSIZ + 4, QLatin1Char('x'));
    EXPECT_TRUE(InterfaceAddressReader::ipv4Address(tooLong).isEmpty());
}

TEST(InterfaceAddressReader, TheKernelsAnswerIsTheListingsFirstAddressForEveryInterface) {
    // Every interface of this machine, with and without an IPv4 address, and their labels.
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    QStringList names;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs gives an entry for each address, so one interface can appear several times;
        // each name is kept once. The names are copied into QStrings because the entries are gone
        // after freeifaddrs.
        if (entry->ifa_name && !names.contains(QString::fromLocal8Bit(entry->ifa_name))) {
            names << QString::fromLocal8Bit(entry->ifa_name);
        }
    }
    ::freeifaddrs(list);
    ASSERT_TRUE(names.contains(QStringLiteral("lo")));
    // Two ways of asking must agree for each name; an interface without an IPv4 address has to
    // come out the same from both as well.
    for (const QString& name : names) {
        EXPECT_EQ(InterfaceAddressReader::ipv4Address(name), InterfaceAddressReader::ipv4AddressFromListing(name))
            << name.toStdString();
    }
}
