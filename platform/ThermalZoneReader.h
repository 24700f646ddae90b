#pragma once
// Reads the kernel's thermal zones (/sys/class/thermal/thermal_zone*) with their trip points,
// and turns them into the system's thermal-pressure word.
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

struct ThermalTrip {
    QString type;        // "critical", "hot", "passive", "active"
    qint64 tempMilli = 0; // millidegrees Celsius

    bool operator==(const ThermalTrip&) const = default;
};

struct ThermalZone {
    QString zone;                   // "thermal_zone0"
    QString type;                   // "acpitz", "x86_pkg_temp", "TCPU" …
    std::optional<qint64> tempMilli; // absent when unreadable
    std::vector<ThermalTrip> trips;

    bool operator==(const ThermalZone&) const = default;
};

// The thermal-pressure word from the zones: "critical" when a zone has reached its critical
// trip, "serious" when one has reached a hot trip, "fair" when one has reached a passive
// (throttling) trip, and "nominal" otherwise, also when nothing is known. The worst zone
// decides. Trips at or below 0 °C are placeholders some firmware reports and are ignored;
// active trips only switch fans on and do not count.
// `throttled` (the processor's thermal throttling counters rose since the last look) raises a
// "nominal" word to "fair".
QString thermalPressureWord(const std::vector<ThermalZone>& zones, bool throttled = false);

class ThermalZoneReader {
public:
    explicit ThermalZoneReader(QString sysRoot = QStringLiteral("/sys"));

    std::vector<ThermalZone> zones() const;

    // The sum of the processors' thermal throttling events (core_throttle_count and
    // package_throttle_count of every cpuN); absent where the kernel keeps no such counters.
    std::optional<qint64> throttleEvents() const;

private:
    QString sysRoot_;
};

} // namespace kestrevane::platform
