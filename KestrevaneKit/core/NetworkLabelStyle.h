#pragma once
// The upload and download markers of the network item.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class NetworkLabelStyle { arrows, letters };

inline constexpr std::array<NetworkLabelStyle, 2> allNetworkLabelStyles{NetworkLabelStyle::arrows,
                                                                        NetworkLabelStyle::letters};

QString rawValue(NetworkLabelStyle style);
std::optional<NetworkLabelStyle> networkLabelStyleFromRaw(QStringView raw);

// "↑" / "↓" for arrows, "U" / "D" for letters.
QString upLabel(NetworkLabelStyle style);
QString downLabel(NetworkLabelStyle style);

} // namespace kestrevane
