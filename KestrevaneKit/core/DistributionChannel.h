#pragma once
// How this build is distributed; fixed when the application is built.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class DistributionChannel { direct, store };

inline constexpr std::array<DistributionChannel, 2> allDistributionChannels{DistributionChannel::direct,
                                                                            DistributionChannel::store};

// "direct" or "store".
QString rawValue(DistributionChannel channel);
std::optional<DistributionChannel> distributionChannelFromRaw(QStringView raw);

// The channel of this build: the maker's own downloads.
inline constexpr DistributionChannel currentDistributionChannel = DistributionChannel::direct;

} // namespace kestrevane
