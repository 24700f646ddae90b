#pragma once
// The latest internal-battery and power reading.
#include <QString>
#include <optional>

namespace kestrevane {

struct BatterySnapshot {
    bool present = false;             // an internal battery exists
    double chargePct = 0;
    bool isCharging = false;
    int timeRemainingMin = -1;        // to full while charging, to empty on battery; -1 when unknown
    double watts = 0;                 // equals systemWatts
    int cycleCount = 0;
    double healthPct = 0;             // full-charge capacity / design capacity, at most 100
    QString condition;
    double tempC = 0;
    QString stateText;
    std::optional<bool> isOnBatteryPower; // absent when the power source state is unknown
    double systemWatts = 0;
    double batteryWatts = 0;          // into (positive) or out of (negative) the battery
    bool discharging = false;
    int adapterWatts = 0;             // rated power of the adapter; 0 when none is known
    double adapterVolts = 0;
    double adapterAmps = 0;

    // Discharging, or known to be on battery power and not charging.
    bool drawingFromBattery() const
    {
        return discharging || (isOnBatteryPower.value_or(false) && !isCharging);
    }

    // The adapter line, e.g. "96 W · 20 V 4.7 A"; empty when no adapter power is known.
    QString adapterLabel() const;

    friend bool operator==(const BatterySnapshot&, const BatterySnapshot&) = default;
};

} // namespace kestrevane
