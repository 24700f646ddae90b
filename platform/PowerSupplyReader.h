#pragma once
// Lists the kernel's power supplies (/sys/class/power_supply): batteries, mains adapters and USB
// power sources. Raw sysfs units are kept: energy µWh, charge µAh, voltage µV, current µA,
// power µW, temperature tenths of °C, times seconds. Signs of current and power are as the
// driver reports them (drivers differ); callers normalise them from `status`.
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

struct PowerSupply {
    QString name;   // folder name, e.g. "BAT0", "AC", "hidpp_battery_0"
    QString type;   // "Battery", "Mains", "USB", "UPS", "Wireless" …
    QString scope;  // "System", "Device" or empty when the driver does not say
    QString status; // "Charging", "Discharging", "Full", "Not charging", "Unknown" or empty
    QString health; // "Good", "Overheat", "Dead" … or empty
    QString capacityLevel; // "Normal", "Low", "Critical", "Full" … or empty
    QString technology;
    QString manufacturer;
    QString modelName;
    std::optional<bool> present;
    std::optional<bool> online;
    std::optional<qint64> capacity; // percent
    std::optional<qint64> energyNow;
    std::optional<qint64> energyFull;
    std::optional<qint64> energyFullDesign;
    std::optional<qint64> chargeNow;
    std::optional<qint64> chargeFull;
    std::optional<qint64> chargeFullDesign;
    std::optional<qint64> voltageNow;
    std::optional<qint64> voltageMinDesign;
    std::optional<qint64> voltageMax;
    std::optional<qint64> currentNow;
    std::optional<qint64> currentMax;
    std::optional<qint64> powerNow;
    std::optional<qint64> cycleCount;
    std::optional<qint64> tempTenths;
    std::optional<qint64> timeToEmptySeconds;
    std::optional<qint64> timeToFullSeconds;

    bool operator==(const PowerSupply&) const = default;
};

// The supply is the machine's own battery: type "Battery" with a scope other than "Device"
// (peripheral batteries such as mice and game pads report scope "Device"), and not reported
// absent.
bool isInternalBattery(const PowerSupply& supply);

// The supply is an external source the machine can run from ("Mains", "USB" …, not a battery
// and not a device-scoped supply).
bool isExternalSource(const PowerSupply& supply);

class PowerSupplyReader {
public:
    // `sysRoot` is the sysfs mount point ("/sys" on a live system, a fixture tree in tests).
    explicit PowerSupplyReader(QString sysRoot = QStringLiteral("/sys"));

    // All supplies in natural name order (BAT0 before BAT1, AC before BAT0). Empty when the
    // class folder is missing.
    std::vector<PowerSupply> readAll() const;

    // The supplies that concern the machine's own power: device-scoped ones (the batteries of
    // mice, keyboards, game pads, whose drivers may have to ask the device) are not read.
    std::vector<PowerSupply> readSystem() const;

    // One supply by folder name; absent when it does not exist.
    std::optional<PowerSupply> read(const QString& name) const;

    // The first internal battery in name order; absent when there is none.
    std::optional<PowerSupply> internalBattery() const;

    QString classDir() const;

private:
    QString sysRoot_;
};

// True when the machine has an internal battery (see isInternalBattery).
bool hasInternalBattery(const QString& sysRoot = QStringLiteral("/sys"));

} // namespace kestrevane::platform
