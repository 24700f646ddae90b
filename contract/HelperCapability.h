/*
 * Ties each capability to a text form and back; the way back returns an optional, since a text
 * need not name one. A value added to the enumeration needs the array's size and entries extended
 * by hand.
 */
#pragma once
// What a helper can supply.
#include <QString>
#include <array>
#include <optional>

namespace kestrevane {

enum class HelperCapability {
    diskIO,
    detailedBattery,
    temperatures,
    fans,
    gpuUtilisation,
    nowPlaying,
    mediaControls,
};

// All seven capabilities in declaration order.
inline constexpr std::array<HelperCapability, 7> allHelperCapabilities{
    HelperCapability::diskIO,      HelperCapability::detailedBattery, HelperCapability::temperatures,
    HelperCapability::fans,        HelperCapability::gpuUtilisation,  HelperCapability::nowPlaying,
    HelperCapability::mediaControls,
};

QString rawValue(HelperCapability capability);
std::optional<HelperCapability> helperCapabilityFromRawValue(const QString& text);

} // namespace kestrevane
