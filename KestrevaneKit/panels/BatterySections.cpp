/*
 * Turns a battery snapshot into what the panel draws: whether its power readings count, the
 * colours, the gauge state and the peripheral rows. The chart rule builds on batteryPowerReadable,
 * and the gauge gets its colour from chargeColor, which asks levelColour while the battery is in
 * use. The peripheral rows call levelColour too, so both follow the same limits.
 */
#include "panels/BatterySections.h"

namespace kestrevane {

bool batteryPowerReadable(const BatterySnapshot& battery, HelperConnectionState helper) {
    return battery.present && (helper == HelperConnectionState::builtIn || helper == HelperConnectionState::connected);
}

bool showsPowerChart(const BatterySnapshot& battery, HelperConnectionState helper, std::size_t wattsSamples) {
    return batteryPowerReadable(battery, helper) && battery.systemWatts > 0 && wattsSamples > 1;
}

QColor levelColour(double level, const Theme& theme, const QColor& fallback) {
    if (level <= 10) {
        return theme.bad;
    }
    return level <= 20 ? theme.warn : fallback;
}

QColor chargeColor(const BatterySnapshot& battery, const Theme& theme, const QColor& fallback) {
    // Charging is tested first, so 5% on the charger is good; at 5% on the battery the level
    // decides and gives bad.
    if (battery.isCharging) {
        return theme.good;
    }
    if (battery.discharging || battery.isOnBatteryPower == true) {
        return levelColour(battery.chargePct, theme, fallback);
    }
    return fallback;
}

QColor chargeColor(const BatterySnapshot& battery, const Theme& theme) {
    return chargeColor(battery, theme, theme.accent);
}

ChargeGaugeState chargeGaugeState(const BatterySnapshot& battery, const Theme& theme) {
    return {battery.chargePct, chargeColor(battery, theme), battery.isCharging, battery.isOnBatteryPower == false};
}

std::vector<RowSpec> deviceRows(const std::vector<PeripheralBattery>& peripherals, const Theme& theme) {
    std::vector<RowSpec> rows;
    for (const PeripheralBattery& device : peripherals) {
        RowSpec row{device.name, device.detailText(), std::nullopt, theme.accent};
        // A device with a left or right part gets no meter here, but its row still takes the
        // colour of the lowest level.
        if (device.percent && !device.left && !device.right) {
            row.pct = *device.percent;
        }
        if (const auto lowest = device.lowestLevel()) {
            row.color = levelColour(*lowest, theme, theme.accent);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace kestrevane
