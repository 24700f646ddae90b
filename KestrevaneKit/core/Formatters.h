#pragma once
// Shared number formatters: fixed decimals in the user's locale, sizes, rates, durations,
// history readouts and the thermal severity. All are pure; a missing or non-finite figure is "—".
// Decimal units throughout; the default locale's decimal separator; no grouping.
#include "core/HistoryMetric.h"
#include "core/StripSeverity.h"
#include "core/TemperatureUnit.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace kestrevane {

// The value in fixed notation with `decimals` places (negative counts as 0), printf-style
// rounding, the locale's decimal separator; "—" when not finite.
QString formatDecimal(int decimals, double value);

// The same with a full stop as decimal separator whatever the locale, as printf's "%.Nf" writes
// it (exact ties to even: 2.25 -> "2.2"); "—" when not finite.
QString formatFixedPoint(int decimals, double value);

// A size in GB (10^9 bytes): "N MB", "X.X GB" or "X.XX TB". Negative or not finite counts as 0.
QString formatStorageGB(double gigabytes);

// A rate's number and unit, shown joined by one space.
struct RateText {
    QString number;
    QString unit; // "KB/s", "MB/s" or "GB/s"

    QString joined() const { return number + QLatin1Char(' ') + unit; }
    bool operator==(const RateText&) const = default;
};

// A rate in KB/s (10^3 bytes per second). Negative or not finite counts as 0.
RateText formatRateKBs(double kilobytesPerSecond);

// Two optional rates in bytes per second: "in N KB/s · out N KB/s", "None" when both are below
// 1000 B/s, "—" when either is absent.
QString formatInOutRates(std::optional<double> inBytesPerSecond, std::optional<double> outBytesPerSecond);

// Whole minutes: "Nm", "Hh Mm" or "Hh"; "—" when negative.
QString formatMinutes(qint64 minutes);

// Seconds: "Mm", "Hh Mm" or "Dd Hh" (not finite gives "0m", negative counts as 0).
QString formatDurationShort(double seconds);

// Seconds: "Mm", "Hh Mm" or "Dd Hh Mm" (not finite gives "0m", negative counts as 0).
QString formatDurationLong(double seconds);

// A usage-history value with its metric's unit: per cent metrics "N%", cpuTemp in `unit` with
// its symbol, download/upload through formatRateKBs, diskRead in MB/s or GB/s.
QString formatHistoryValue(TemperatureUnit unit, HistoryMetric metric, double value);

// Severity from the thermal-pressure word and the CPU temperature in degrees Celsius:
// "serious"/"critical" -> critical, "fair" -> warning, otherwise critical from 100 °C.
StripSeverity thermalSeverity(QStringView thermalPressure, double celsius);

} // namespace kestrevane
