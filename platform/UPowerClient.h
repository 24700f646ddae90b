#pragma once
// Reads the power devices UPower knows (org.freedesktop.UPower on the system bus): the laptop
// battery, line power and the batteries of connected peripherals. Blocking D-Bus calls: run it
// off the main thread.
#include <QDBusConnection>
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

// UPower's device types (org.freedesktop.UPower.Device "Type").
enum class UPowerType : uint {
    unknown = 0, linePower = 1, battery = 2, ups = 3, monitor = 4, mouse = 5, keyboard = 6,
    pda = 7, phone = 8, mediaPlayer = 9, tablet = 10, computer = 11, gamingInput = 12, pen = 13,
    touchpad = 14, modem = 15, network = 16, headset = 17, speakers = 18, headphones = 19,
    video = 20, otherAudio = 21, remoteControl = 22, printer = 23, scanner = 24, camera = 25,
    wearable = 26, toy = 27, bluetoothGeneric = 28
};

struct UPowerDevice {
    QString objectPath;
    QString nativePath;  // "hidpp_battery_0", "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF" …
    QString vendor;
    QString model;
    QString serial;
    uint type = 0;       // UPowerType
    bool powerSupply = false; // powers the machine (the laptop battery)
    bool isPresent = true;
    std::optional<double> percentage;

    bool operator==(const UPowerDevice&) const = default;
};

// The device is the machine's own battery or its line power (not a peripheral).
bool isMachinePowerDevice(const UPowerDevice& device);

class UPowerClient {
public:
    // `bus` defaults to the system bus; `timeoutMs` bounds the whole read.
    explicit UPowerClient(QDBusConnection bus = QDBusConnection::systemBus(), int timeoutMs = 10000);

    // Every device UPower enumerates; absent when UPower cannot be reached (not installed, no
    // bus, timed out). Devices whose properties cannot be read are left out.
    std::optional<std::vector<UPowerDevice>> devices() const;

private:
    QDBusConnection bus_;
    int timeoutMs_;
};

} // namespace kestrevane::platform
