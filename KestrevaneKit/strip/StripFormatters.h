#pragma once
// The compact and spoken number formatters of the menu-bar strip, shared with the dashboard.
// Every rounding to a whole number goes through core/SafeRounding: a value that is not finite
// never reaches an integer conversion.
#include "core/BatterySnapshot.h"
#include "core/HistoryKey.h"
#include "core/TemperatureUnit.h"

#include <QString>

#include <optional>

namespace kestrevane {

class MetricStore;

// Rounded and clamped to 0…100; none when not finite.
std::optional<int> wholePercent(double value);

// One decimal below 10 ("9.5G"), whole below 1000 ("512G"), else terabytes ("1.5T", at most 99).
QString compactGigabytes(double gigabytes);
// A rate in kB/s: "12K", "1.2M", "3.4G", "1.0T", "999T+".
QString compactRate(double kilobytesPerSecond);
// A count: "950", "1.2K", "3.4M", "5.6B", "999B+".
QString formatCompactCount(double count);
// One decimal below 10 (after rounding), else the whole value capped at 999, then the suffix.
QString formatCompact(double value, const QString& suffix);
// Watts: "4.5W", "45W" (at most 999).
QString compactWatts(double watts);
// The battery item's power figure ("+25W" while charging); none without a positive figure.
std::optional<QString> batteryWattsText(const BatterySnapshot& battery);
// Fan speed: "2400", "12k" (thousands above 9999, at most 99).
QString compactRPM(int rpm);

// "4.5 watts" (one decimal with a point below 10), "12 watts"; "unavailable" when not finite.
QString spokenQuantity(double value, const QString& unit);
// A rate in kB/s spelled out: "12 kilobytes per second", "1.5 megabytes per second".
QString spokenRate(double kilobytesPerSecond);
// "42 per cent".
QString spokenPercent(double value);
// "54 degrees Celsius" in the unit.
QString spokenTemperature(double celsius, TemperatureUnit unit);
// "2400 rpm".
QString spokenRPM(double rpm);

// The mean of the ring's last five finite samples, rounded; the current value rounded when the
// ring holds none (0 when that is not finite either).
int recentRingMean(const MetricStore& store, HistoryKey key, double current);

// The word with its first letter in upper case ("weekly" → "Weekly").
QString capitalisedFirst(QString word);

// Number and unit of one rate row of the network and disk-activity items, from KB/s:
// ("999", "KB/s"), ("1.0", "MB/s"), ("10", "MB/s"), ("2.5", "GB/s").
struct StripRateText {
    QString number;
    QString unit;
    bool operator==(const StripRateText&) const = default;
};
StripRateText formatStripRate(double kilobytesPerSecond);

} // namespace kestrevane
