/*
 * Converts sensor units to stored names and back, with rawValue as the single source of the names
 * for both directions.
 */
#pragma once
// The unit of a sensor reading.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class SensorUnit { celsius, rpm, watts, volts, amps };

// A new unit must be listed here too, or sensorUnitFromRawValue will not find its name.
inline constexpr std::array<SensorUnit, 5> allSensorUnits{
    SensorUnit::celsius, SensorUnit::rpm, SensorUnit::watts, SensorUnit::volts, SensorUnit::amps};

inline QString rawValue(SensorUnit unit)
{
    switch (unit) {
    case SensorUnit::rpm: return QStringLiteral("rpm");
    case SensorUnit::watts: return QStringLiteral("watts");
    case SensorUnit::volts: return QStringLiteral("volts");
    case SensorUnit::amps: return QStringLiteral("amps");
    // Leaves the switch for the final return, which also covers a value outside the enumeration.
    case SensorUnit::celsius: break;
    }
    return QStringLiteral("celsius");
}

inline std::optional<SensorUnit> sensorUnitFromRawValue(QStringView text)
{
    // The comparison is case-sensitive: "rpm" matches, "RPM" gives nothing.
    for (SensorUnit unit : allSensorUnits)
        if (rawValue(unit) == text)
            return unit;
    return std::nullopt;
}

} // namespace kestrevane
