/*
 * Supplies the fixed English labels shown beside sensor readings. The strings are plain literals
 * that do not pass through tr(), so they stay the same in every locale. As inline constants they
 * are one shared object each, however many sources include the header.
 * SensorsSampler::fillFromPass uses some of them for the readings it builds itself, such as
 * averages and fans.
 */
#pragma once
// Display names of sensor readings.
#include <QString>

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
// Labels the mean that fillFromPass adds when no catalogue core gave a value but enumerated
// processor keys did.
inline const QString cpuCoreAverage = QStringLiteral("CPU Core Average");
inline const QString gpuAverage = QStringLiteral("GPU Average");
inline const QString ssd = QStringLiteral("SSD");
inline const QString sensor = QStringLiteral("Sensor");
inline const QString power = QStringLiteral("Power");
inline const QString voltage = QStringLiteral("Voltage");
inline const QString current = QStringLiteral("Current");
// Used alone for a single fan; with three or more, fillFromPass appends the position, giving "Fan
// 1", "Fan 2", "Fan 3".
inline const QString fan = QStringLiteral("Fan");
// The left and right names apply only with exactly two fans, where position 0 is the left one.
inline const QString leftFan = QStringLiteral("Left Fan");
inline const QString rightFan = QStringLiteral("Right Fan");
inline const QString acpiThermalZone = QStringLiteral("ACPI Thermal Zone");
inline const QString mainboard = QStringLiteral("Mainboard");
inline const QString drive = QStringLiteral("Drive");

} // namespace kestrevane::SensorCatalog::texts
