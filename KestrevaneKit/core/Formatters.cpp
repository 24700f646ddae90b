/*
 * Turns raw numbers into the short texts shown to the user and grades the thermal state. Input is
 * first cleaned or answered with the missing-value text, then a unit is chosen, then the number is
 * rounded and joined with a text from coretexts. Units are chosen by the rounded value, so that a
 * text never reads 1000 of a unit that has a larger one.
 */
#include "core/Formatters.h"

#include "core/CoreTexts.h"
#include "core/FormattersNumber.h"
#include "core/Utf8Text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrevane {

namespace {

using formatdetail::wholeText;

QString missing()
{
    return text(coretexts::missingValue);
}

// Negative, infinite and not-a-number all count as 0.
double nonNegativeOrZero(double value)
{
    // A comparison with not-a-number is false, but infinity would pass it, hence isfinite.
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// Whole seconds of a duration: not finite gives 0, negative counts as 0, fractions are cut off.
std::int64_t wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (seconds >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    // The checks above keep the value within the range of int64, outside which this cast is
    // undefined.
    return static_cast<std::int64_t>(seconds);
}

QString number(std::int64_t n)
{
    return QString::number(n);
}

QString days(std::int64_t n) { return number(n) + text(coretexts::daysSuffix); }
QString hours(std::int64_t n) { return number(n) + text(coretexts::hoursSuffix); }
QString minutes(std::int64_t n) { return number(n) + text(coretexts::minutesSuffix); }

// The unit pair depends on the length: 93784 s is 1 day, 2 hours, 3 minutes and 4 s; the short
// form stops at the hours, the long one adds the minutes, and the seconds are dropped.
QString formatDuration(double seconds, bool withMinutesAfterDays)
{
    const std::int64_t s = wholeSeconds(seconds);
    const QChar space = QLatin1Char(' ');
    if (s < 3600)
        return minutes(s / 60);
    if (s < 86400)
        return hours(s / 3600) + space + minutes((s % 3600) / 60);
    QString out = days(s / 86400) + space + hours((s % 86400) / 3600);
    if (withMinutesAfterDays)
        out += space + minutes((s % 3600) / 60);
    return out;
}

} // namespace

QString formatDecimal(int decimals, double value)
{
    if (!std::isfinite(value))
        return missing();
    return formatdetail::withLocaleDecimalPoint(formatdetail::fixedText(value, decimals));
}

QString formatFixedPoint(int decimals, double value)
{
    if (!std::isfinite(value))
        return missing();
    return formatdetail::fixedText(value, decimals);
}

QString formatStorageGB(double gigabytes)
{
    const double size = nonNegativeOrZero(gigabytes);
    // 0.9996 GB rounds to 1000 MB and so moves on to be shown as 1.0 GB.
    const double megabytes = std::round(size * 1000.0);
    if (megabytes < 1000.0)
        return wholeText(megabytes) + text(coretexts::unitMB);
    // Rounds as the text would: 999.94 stays 999.9 GB, while 999.96 would read 1000.0 and becomes
    // 1.00 TB.
    if (std::round(size * 10.0) / 10.0 < 1000.0)
        return formatDecimal(1, size) + text(coretexts::unitGB);
    return formatDecimal(2, size / 1000.0) + text(coretexts::unitTB);
}

RateText formatRateKBs(double kilobytesPerSecond)
{
    const double rate = nonNegativeOrZero(kilobytesPerSecond);
    const double whole = std::round(rate);
    if (whole < 1000.0)
        return {wholeText(whole), text(coretexts::rateKBs)};
    // The same rule one unit up: 999960 KB/s would read 1000.0 MB/s and becomes 1.00 GB/s.
    if (std::round(rate / 1000.0 * 10.0) / 10.0 < 1000.0)
        return {formatDecimal(1, rate / 1000.0), text(coretexts::rateMBs)};
    return {formatDecimal(2, rate / 1000000.0), text(coretexts::rateGBs)};
}

QString formatInOutRates(std::optional<double> inBytesPerSecond, std::optional<double> outBytesPerSecond)
{
    if (!inBytesPerSecond || !outBytesPerSecond)
        return missing();
    // Less than 1000 bytes per second counts as idle, as do negative and not-a-number input, for
    // which the comparison is false.
    const auto toKBs = [](double bytesPerSecond) { return bytesPerSecond >= 1000.0 ? bytesPerSecond / 1000.0 : 0.0; };
    const double in = toKBs(*inBytesPerSecond);
    const double out = toKBs(*outBytesPerSecond);
    if (in == 0.0 && out == 0.0)
        return text(coretexts::noActivity);
    return text(coretexts::inPrefix) + formatRateKBs(in).joined() + text(coretexts::outSeparator)
        + formatRateKBs(out).joined();
}

QString formatMinutes(qint64 totalMinutes)
{
    if (totalMinutes < 0)
        return missing();
    if (totalMinutes <= 59)
        return minutes(totalMinutes);
    const qint64 rest = totalMinutes % 60;
    // Full hours drop the minutes, and there are no days: 120 gives 2 hours, 125 gives 2 hours 5
    // minutes, 1500 gives 25 hours.
    if (rest != 0)
        return hours(totalMinutes / 60) + QLatin1Char(' ') + minutes(rest);
    return hours(totalMinutes / 60);
}

QString formatDurationShort(double seconds)
{
    return formatDuration(seconds, false);
}

QString formatDurationLong(double seconds)
{
    return formatDuration(seconds, true);
}

QString formatHistoryValue(TemperatureUnit unit, HistoryMetric metric, double value)
{
    if (!std::isfinite(value))
        return missing();
    switch (metric) {
    case HistoryMetric::cpu:
    case HistoryMetric::gpu:
    case HistoryMetric::memPressure:
    case HistoryMetric::battery:
    case HistoryMetric::codexWeekly:
        return wholeText(value) + text(coretexts::percentSuffix);
    case HistoryMetric::cpuTemp:
        return formatTemperature(true, unit, value);
    case HistoryMetric::download:
    case HistoryMetric::upload:
        return formatRateKBs(value).joined();
    case HistoryMetric::diskRead: {
        // Disk rates arrive in MB/s, not KB/s as the network rates do, so they cannot go through
        // formatRateKBs; 999.7 rounds to 1000 and is shown as 1.00 GB/s.
        const double rate = value > 0 ? value : 0.0;
        if (std::round(rate) >= 1000.0)
            return formatDecimal(2, rate / 1000.0) + QLatin1Char(' ') + text(coretexts::rateGBs);
        return formatDecimal(0, rate) + QLatin1Char(' ') + text(coretexts::rateMBs);
    }
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn about a new metric.
    return missing();
}

StripSeverity thermalSeverity(QStringView thermalPressure, double celsius)
{
    // The reported pressure goes before the temperature: "fair" gives a warning even at 105
    // degrees. The 100 degree limit decides only for other texts, and an unknown temperature then
    // counts as normal.
    if (thermalPressure == u"serious" || thermalPressure == u"critical")
        return StripSeverity::critical;
    if (thermalPressure == u"fair")
        return StripSeverity::warning;
    return std::isfinite(celsius) && celsius >= 100.0 ? StripSeverity::critical : StripSeverity::normal;
}

} // namespace kestrevane
