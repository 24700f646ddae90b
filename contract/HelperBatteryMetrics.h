/*
 * A plain value record of the battery's state, compared member by member; the two optional fields
 * at the end can tell a value that was not reported from zero or false.
 */
#pragma once
// The internal battery as the helper reports it.
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane {

struct HelperBatteryMetrics {
    bool present = false;
    double chargePct = 0;
    bool isCharging = false;
    std::int64_t timeRemainingMin = 0;
    double watts = 0;
    std::int64_t cycleCount = 0;
    double healthPct = 0;
    QString condition;
    double tempC = 0;
    QString stateText;
    std::optional<double> batteryWatts;
    std::optional<bool> discharging;

    friend bool operator==(const HelperBatteryMetrics&, const HelperBatteryMetrics&) = default;
};

} // namespace kestrevane
