/*
 * Turns one network snapshot into the texts, rows and tiles of the network panel. The two rates
 * are formatted once and reused in the figure, the rows and the tiles, so these always agree.
 * Whether the link is Wi-Fi is decided once as well and steers the status, the footnote and the
 * link tile.
 */
#include "panels/NetworkPanelSpec.h"

#include "core/Formatters.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/ChartValueFormatters.h"
#include "panels/HardwarePanelTexts.h"
#include "panels/JoinNonEmpty.h"
#include "panels/PanelTexts.h"
#include "samplers/SamplerTexts.h"

namespace kestrevane {

namespace {

using namespace hardwaretexts;

QString orDash(const QString& value) { return value.isEmpty() ? noValueText() : value; }

// Builds one text per known value and leaves the others empty before joining them. Zero stands for
// an unknown signal or noise level, and anything below 1 for an unknown channel, width or transmit
// rate.
QString wifiFootnote(const NetSnapshot& net, const QString& measured) {
    QString channel;
    if (net.wifiChannel >= 1) {
        channel = text(channelPrefix) + QString::number(net.wifiChannel);
        // The width is added to the channel's text, so it never appears without a channel.
        if (net.wifiChannelWidthMHz >= 1) {
            channel += text(openParen) + QString::number(net.wifiChannelWidthMHz) + text(megahertzSuffix);
        }
    }
    const QString rssi = net.rssi != 0 ? text(rssiPrefix) + QString::number(net.rssi) + text(dbmSuffix) : QString();
    const QString noise =
        net.wifiNoise != 0 ? text(noisePrefix) + QString::number(net.wifiNoise) + text(dbmSuffix) : QString();
    // Both levels are in dBm, so their difference is the ratio in dB: -55 and -90 give 35. One
    // unknown level drops it, since subtracting zero would give a false figure.
    const QString snr = net.rssi != 0 && net.wifiNoise != 0
                            ? text(snrPrefix) + QString::number(net.rssi - net.wifiNoise) + text(dbSuffix)
                            : QString();
    const QString tx = net.txRateMbps >= 1 ? text(txPrefix) + QString::number(net.txRateMbps) + text(mbpsSuffix)
                                           : QString();
    return joinNonEmpty({measured, net.band, channel, rssi, noise, snr, tx});
}

} // namespace

TileSpec networkLinkTile(bool isWiFi, const NetSnapshot& net) {
    if (!isWiFi) {
        return {text(link), orDash(net.linkLabel), text(connection)};
    }
    // A missing network name still counts as connected; the tile then says that the name is
    // hidden.
    if (net.ssid.isEmpty()) {
        return {text(wifi), text(connected), text(nameHidden)};
    }
    return {text(wifi), net.ssid, net.band.isEmpty() ? text(network) : net.band};
}

MetricSpec networkPanelSpec(const NetSnapshot& net) {
    // The link label's text is the only sign of Wi-Fi here, so whatever sets it must use the same
    // wording as networktexts::wifi().
    const bool isWiFi = net.linkLabel == networktexts::wifi();
    const RateText downRate = formatRateKBs(net.downKBs);
    const RateText upRate = formatRateKBs(net.upKBs);
    const QString measured = net.interface.isEmpty() ? QString() : text(measuredOnPrefix) + net.interface;

    MetricSpec spec;
    spec.big = downRate.number;
    spec.unit = downRate.unit + text(downArrowAfter);
    spec.sub = text(upArrowBefore) + upRate.joined();
    spec.status = joinNonEmpty({net.linkLabel.isEmpty() ? text(networkStatus) : net.linkLabel,
                                isWiFi ? net.ssid : QString()});
    spec.footnote = isWiFi ? wifiFootnote(net, measured) : measured;
    spec.legend = {text(download), text(upload)};
    // The formatters capture nothing, so they stay valid after the snapshot is gone.
    spec.fmt = [](double v) { return networkRateText(QString::fromUtf8(paneltexts::downPrefix), v); };
    spec.fmt2 = [](double v) { return networkRateText(QString::fromUtf8(paneltexts::upPrefix), v); };

    spec.rows = {
        {text(download), downRate.joined(), std::nullopt, std::nullopt},
        {text(upload), upRate.joined(), std::nullopt, std::nullopt},
        {text(ipAddress), orDash(net.ip), std::nullopt, std::nullopt},
        {text(router), orDash(net.router), std::nullopt, std::nullopt},
        {text(thisSession), text(downArrowBefore) + formatStorageGB(net.sessionDownGB) + text(sessionUpInfix) +
                                formatStorageGB(net.sessionUpGB),
         std::nullopt, std::nullopt},
    };
    // Four entries fill the tile grid exactly; a fifth would not be shown.
    spec.tiles = {
        {text(hardwaretexts::down), downRate.joined(), text(now)},
        {text(hardwaretexts::up), upRate.joined(), text(now)},
        networkLinkTile(isWiFi, net),
        {text(hardwaretexts::ip), orDash(net.ip), text(address)},
    };
    return spec;
}

} // namespace kestrevane
