#pragma once
// The texts of one chart sample that the metric panels hand their scrub charts.
#include "core/Formatters.h"
#include "core/TemperatureUnit.h"

#include <QString>

namespace kestrevane {

// "42%": rounded half away from zero; "—" when not finite.
QString percentText(double value);
// "E 17%".
QString efficiencyPercentText(double value);
// A disk rate in MB/s (10^6 bytes per second): "12.4" "MB/s", or "1.25" "GB/s" from 1000 MB/s
// at one decimal. A negative or non-finite rate counts as 0.
RateText diskRate(double megabytesPerSecond);
// "R 12.4 MB/s", "W 1.25 GB/s".
QString diskRateText(const QString& prefix, double megabytesPerSecond);
// "↓ 840 KB/s".
QString networkRateText(const QString& prefix, double kilobytesPerSecond);
// "18.6 W".
QString wattsText(double watts);
// "64°C" in the user's unit.
QString temperatureText(TemperatureUnit unit, double celsius);

} // namespace kestrevane
