#pragma once
// Every user-visible text of the samplers, one section per reading.
#include <QString>

// ---- Processor reading.
namespace kestrevane::cputexts {

// Shown with the top processes when some processes refused to be read.
inline QString ownProcessesOnly() {
    return QStringLiteral("Your processes only — Linux doesn't let apps measure system processes.");
}
// The processor name when the system names none.
inline QString unnamedProcessor() { return QStringLiteral("Processor"); }
// "<n>-core".
inline QString coreDescription(int logicalCores) { return QStringLiteral("%1-core").arg(logicalCores); }
// A process whose name cannot be read.
inline QString processFallbackName(qint32 pid) { return QStringLiteral("PID %1").arg(pid); }

} // namespace kestrevane::cputexts

// ---- Memory reading.
namespace kestrevane::memorytexts {

// A process whose name cannot be read.
inline QString processFallbackName(qint32 pid) { return QStringLiteral("pid %1").arg(pid); }

} // namespace kestrevane::memorytexts

// ---- Network reading: the connection labels.
namespace kestrevane::networktexts {

inline QString wifi() { return QStringLiteral("Wi-Fi"); }
inline QString notConnected() { return QStringLiteral("Not connected"); }
inline QString ethernet() { return QStringLiteral("Ethernet"); }
inline QString vpn() { return QStringLiteral("VPN"); }
inline QString bridge() { return QStringLiteral("Bridge"); }
inline QString bluetooth() { return QStringLiteral("Bluetooth"); }
inline QString iPhoneUsb() { return QStringLiteral("iPhone USB"); }
inline QString thunderbolt() { return QStringLiteral("Thunderbolt"); }

} // namespace kestrevane::networktexts

// ---- Battery reading.
namespace kestrevane::batterytexts {

inline const QString onBattery = QStringLiteral("On battery");
inline const QString charging = QStringLiteral("Charging");
inline const QString charged = QStringLiteral("Charged");
inline const QString chargingPaused = QStringLiteral("Charging paused");
inline const QString notCharging = QStringLiteral("Not charging");
inline const QString pluggedInDraining = QStringLiteral("Plugged in · draining");
inline const QString normal = QStringLiteral("Normal");

} // namespace kestrevane::batterytexts

// ---- GPU reading.
namespace kestrevane::gputexts {

// The renderer line names the kernel's DRM driver that runs the GPU.
inline QString renderer(const QString& driver) { return QStringLiteral("DRM · ") + driver; }
inline const QString gigabytes = QStringLiteral(" GB");
inline const QString megabytes = QStringLiteral(" MB");
inline const QString missing = QStringLiteral("—");
inline const QString coreSuffix = QStringLiteral("-core");

} // namespace kestrevane::gputexts

// ---- Sensor readings: display names.
namespace kestrevane::SensorCatalog::texts {

inline const QString performanceCore = QStringLiteral("CPU Performance Core");
inline const QString efficiencyCore = QStringLiteral("CPU Efficiency Core");
inline const QString superCore = QStringLiteral("CPU Super Core");
inline const QString cpuCore = QStringLiteral("CPU Core");
inline const QString cpuPackage = QStringLiteral("CPU Package");
inline const QString cpuCcd = QStringLiteral("CPU CCD");
inline const QString cpuTctl = QStringLiteral("CPU Tctl");
inline const QString cpuDie = QStringLiteral("CPU Die");
inline const QString gpu = QStringLiteral("GPU");
inline const QString gpuEdge = QStringLiteral("GPU Edge");
inline const QString gpuJunction = QStringLiteral("GPU Junction");
inline const QString gpuMemory = QStringLiteral("GPU Memory");
inline const QString gpuPower = QStringLiteral("GPU Power");
inline const QString gpuVoltage = QStringLiteral("GPU Voltage");
inline const QString memory = QStringLiteral("Memory");
inline const QString airflow = QStringLiteral("Airflow");
inline const QString palmRest = QStringLiteral("Palm Rest");
inline const QString wifi = QStringLiteral("Wi-Fi");
inline const QString battery = QStringLiteral("Battery");
inline const QString totalPower = QStringLiteral("Total Power");
inline const QString powerBusRail = QStringLiteral("Power Bus Rail");
inline const QString batteryPowerBus = QStringLiteral("Battery Power Bus");
inline const QString cpuCoreAverage = QStringLiteral("CPU Core Average");
inline const QString gpuAverage = QStringLiteral("GPU Average");
inline const QString ssd = QStringLiteral("SSD");
inline const QString sensor = QStringLiteral("Sensor");
inline const QString power = QStringLiteral("Power");
inline const QString voltage = QStringLiteral("Voltage");
inline const QString current = QStringLiteral("Current");
inline const QString fan = QStringLiteral("Fan");
inline const QString leftFan = QStringLiteral("Left Fan");
inline const QString rightFan = QStringLiteral("Right Fan");
inline const QString acpiThermalZone = QStringLiteral("ACPI Thermal Zone");
inline const QString mainboard = QStringLiteral("Mainboard");
inline const QString drive = QStringLiteral("Drive");
// Chips named after their maker.
inline const QString thinkPad = QStringLiteral("ThinkPad");
inline const QString dell = QStringLiteral("Dell");
inline const QString asus = QStringLiteral("ASUS");
inline const QString pch = QStringLiteral("PCH");
// Unit shown after the extra temperatures.
inline const QString celsiusUnit = QStringLiteral("°C");

} // namespace kestrevane::SensorCatalog::texts
