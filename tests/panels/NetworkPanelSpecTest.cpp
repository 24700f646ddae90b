// The network panel's MetricSpec from the two fixture machines, the link tile and the Wi-Fi footnote.
#include "PanelFixtureStores.h"

#include "panels/NetworkPanelSpec.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using panelfixtures::Machine;

TEST(NetworkPanelSpec, LaptopOnWiFiShowsRatesAddressesAndTheLink) {
    const MetricSpec spec = networkPanelSpec(panelfixtures::netOf(Machine::laptop));
    // The headline splits one reading into a figure and a unit with its arrow; the Download row
    // shows the same rate in one piece.
    EXPECT_EQ(spec.big, QStringLiteral("8.4"));
    EXPECT_EQ(spec.unit, QStringLiteral("MB/s ↓"));
    EXPECT_EQ(spec.sub, QStringLiteral("↑ 312 KB/s"));
    EXPECT_EQ(spec.status, QStringLiteral("Wi-Fi · Kestrel Nest 5G"));
    const std::vector<RowSpec> rows{
        {QStringLiteral("Download"), QStringLiteral("8.4 MB/s"), std::nullopt, std::nullopt},
        {QStringLiteral("Upload"), QStringLiteral("312 KB/s"), std::nullopt, std::nullopt},
        {QStringLiteral("IP address"), QStringLiteral("192.168.1.42"), std::nullopt, std::nullopt},
        {QStringLiteral("Router"), QStringLiteral("192.168.1.1"), std::nullopt, std::nullopt},
        {QStringLiteral("This session"), QStringLiteral("↓ 3.8 GB · ↑ 420 MB"), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(spec.rows, rows);
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Down"), QStringLiteral("8.4 MB/s"), QStringLiteral("now")},
        {QStringLiteral("Up"), QStringLiteral("312 KB/s"), QStringLiteral("now")},
        {QStringLiteral("Wi-Fi"), QStringLiteral("Kestrel Nest 5G"), QStringLiteral("5 GHz")},
        {QStringLiteral("IP"), QStringLiteral("192.168.1.42"), QStringLiteral("address")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    // SNR is derived from the two levels before it: -52 - (-92) = 40 dB.
    EXPECT_EQ(spec.footnote, QStringLiteral("Measured on wlp0s20f3 · 5 GHz · channel 36 (80 MHz) · RSSI -52 dBm · "
                                            "noise -92 dBm · SNR 40 dB · Tx 866 Mbps"));
    // The legend, fmt and fmt2 must keep the same order, download first, or a curve would be
    // labelled with the other direction's arrow.
    EXPECT_EQ(spec.legend, std::make_pair(QStringLiteral("Download"), QStringLiteral("Upload")));
    EXPECT_FALSE(spec.sectionBreak.has_value());
    // The formatters take KB/s and change units by thousands, so 840 stays as it is and 1500
    // becomes 1.5 MB/s.
    EXPECT_EQ(spec.fmt(840), QStringLiteral("↓ 840 KB/s"));
    EXPECT_EQ(spec.fmt2(1500), QStringLiteral("↑ 1.5 MB/s"));
}

TEST(NetworkPanelSpec, NotConnectedShowsZeroRatesAndDashes) {
    const MetricSpec spec = networkPanelSpec(panelfixtures::netOf(Machine::unavailable));
    EXPECT_EQ(spec.big, QStringLiteral("0"));
    EXPECT_EQ(spec.unit, QStringLiteral("KB/s ↓"));
    EXPECT_EQ(spec.sub, QStringLiteral("↑ 0 KB/s"));
    EXPECT_EQ(spec.status, QStringLiteral("Not connected"));
    // Missing addresses read as dashes, while rates and session totals still show zeros.
    EXPECT_EQ(spec.rows[2].value, QStringLiteral("—"));
    EXPECT_EQ(spec.rows[3].value, QStringLiteral("—"));
    EXPECT_EQ(spec.rows[4].value, QStringLiteral("↓ 0 MB · ↑ 0 MB"));
    EXPECT_EQ(spec.tiles[2], (TileSpec{QStringLiteral("Link"), QStringLiteral("Not connected"), QStringLiteral("connection")}));
    EXPECT_EQ(spec.tiles[3], (TileSpec{QStringLiteral("IP"), QStringLiteral("—"), QStringLiteral("address")}));
    EXPECT_EQ(spec.footnote, QString());
}

TEST(NetworkPanelSpec, LinksAndTheirFootnotes) {
    // The label must be exactly "Wi-Fi" for the network name to be used: Ethernet ignores its
    // ssid, and "wi-fi" is treated as some other link. On Wi-Fi the tile's last line is the band,
    // or "network" without one; a hidden name takes precedence over both and reads "name hidden".
    const struct {
        const char* linkLabel;
        const char* ssid;
        const char* band;
        const char* status;
        TileSpec tile;
    } links[] = {
        {"Ethernet", "ignored", "", "Ethernet",
         {QStringLiteral("Link"), QStringLiteral("Ethernet"), QStringLiteral("connection")}},
        {"Wi-Fi", "", "5 GHz", "Wi-Fi", {QStringLiteral("Wi-Fi"), QStringLiteral("Connected"), QStringLiteral("name hidden")}},
        {"Wi-Fi", "Cafe", "", "Wi-Fi · Cafe", {QStringLiteral("Wi-Fi"), QStringLiteral("Cafe"), QStringLiteral("network")}},
        {"", "", "", "Network", {QStringLiteral("Link"), QStringLiteral("—"), QStringLiteral("connection")}},
        {"wi-fi", "Cafe", "", "wi-fi", {QStringLiteral("Link"), QStringLiteral("wi-fi"), QStringLiteral("connection")}},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.status);
        NetSnapshot net;
        net.linkLabel = QString::fromUtf8(l.linkLabel);
        net.ssid = QString::fromUtf8(l.ssid);
        net.band = QString::fromUtf8(l.band);
        net.interface = QStringLiteral("enp3s0");
        // Each case gets a signal level, so a footnote without RSSI shows that the kind of link
        // decided it, not a missing value.
        net.rssi = -60;
        const MetricSpec spec = networkPanelSpec(net);
        EXPECT_EQ(spec.status, QString::fromUtf8(l.status));
        EXPECT_EQ(spec.tiles[2], l.tile);
        // Signal facts belong to Wi-Fi only.
        EXPECT_EQ(spec.footnote.contains(QStringLiteral("RSSI")), net.linkLabel == QStringLiteral("Wi-Fi"));
        EXPECT_TRUE(spec.footnote.startsWith(QStringLiteral("Measured on enp3s0")));
    }

    // Wi-Fi parts are left out one by one when they were not measured.
    NetSnapshot wifi = panelfixtures::netOf(Machine::laptop);
    // Zero stands for "not measured" in these numeric fields. Losing the noise also removes SNR,
    // which needs both levels, and losing the width removes only the bracket after the channel.
    wifi.wifiNoise = 0;
    wifi.wifiChannelWidthMHz = 0;
    wifi.txRateMbps = 0;
    // Without an interface name the whole "Measured on" part goes, along with its separator, so
    // the text starts at the band.
    wifi.interface.clear();
    EXPECT_EQ(networkPanelSpec(wifi).footnote, QStringLiteral("5 GHz · channel 36 · RSSI -52 dBm"));
    // The changes build on those above, so the rate and width are still absent. Now the noise is
    // known and RSSI is not, which again leaves no SNR.
    wifi.rssi = 0;
    wifi.wifiNoise = -90;
    wifi.wifiChannel = 0;
    wifi.band.clear();
    EXPECT_EQ(networkPanelSpec(wifi).footnote, QStringLiteral("noise -90 dBm"));
}

TEST(NetworkPanelSpec, RatesSwitchUnitsWhereTheyRound) {
    NetSnapshot net;
    // The unit is chosen from the rounded value. Judged by the raw 999.6 the panel would read
    // "1000 KB/s", while 999.4 rounds to 999 and keeps its unit.
    net.downKBs = 999.6; // rounds to 1000 KB/s: shown in MB/s
    net.upKBs = 999.4;
    const MetricSpec spec = networkPanelSpec(net);
    EXPECT_EQ(spec.big, QStringLiteral("1.0"));
    EXPECT_EQ(spec.unit, QStringLiteral("MB/s ↓"));
    EXPECT_EQ(spec.sub, QStringLiteral("↑ 999 KB/s"));
    // A negative rate is shown as zero, without a minus sign.
    net.downKBs = -5;
    EXPECT_EQ(networkPanelSpec(net).big, QStringLiteral("0"));
}
