/*
 * Turns a channel into its text and back; parsing compares with rawValue, so both directions share
 * one spelling and "Store" gives nothing.
 */
#include "core/DistributionChannel.h"

namespace kestrevane {

QString rawValue(DistributionChannel channel) {
    return channel == DistributionChannel::store ? QStringLiteral("store") : QStringLiteral("direct");
}

std::optional<DistributionChannel> distributionChannelFromRaw(QStringView raw) {
    for (DistributionChannel channel : allDistributionChannels) {
        if (rawValue(channel) == raw) {
            return channel;
        }
    }
    return std::nullopt;
}

} // namespace kestrevane
