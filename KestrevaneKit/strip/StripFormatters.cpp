/*
 * Turns readings into short texts for the strip and longer ones for speech. Compact texts show
 * noValueText() for a value that is not finite, spoken ones the unavailable word, and rates, sizes
 * and powers below zero count as zero. Rates and counts go through compactScaled, which picks the
 * unit and leaves the digits to formatCompact. The unit is mostly chosen by the value as it will
 * be rounded, so that a text does not read 1000 of a smaller unit.
 */
#include "strip/StripFormatters.h"

#include "core/Formatters.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "strip/StripTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace kestrevane {

namespace {

// Whole number as digits; values here are finite and bounded by the callers.
QString whole(double value) { return safeRoundText(value); }

double roundedToTenth(double value) { return std::round(value * 10.0) / 10.0; }

double atLeastZero(double value) { return value < 0 ? 0 : value; }

} // namespace

std::optional<int> wholePercent(double value) { return safeWholePercent(value); }

QString formatCompact(double value, const QString& suffix) {
    if (!std::isfinite(value)) {
        return noValueText();
    }
    // The choice is made on the rounded tenth: 9.94 gives 9.9 with a decimal, while 9.96 rounds to
    // 10.0 and is therefore printed as a whole 10.
    if (roundedToTenth(value) < 10.0) {
        return formatDecimal(1, value) + suffix;
    }
    return QString::number(safeRound(value, 0, 999).value_or(0)) + suffix;
}

QString compactGigabytes(double gigabytes) {
    if (!std::isfinite(gigabytes)) {
        return noValueText();
    }
    const double size = atLeastZero(gigabytes);
    if (roundedToTenth(size) < 10.0) {
        return formatDecimal(1, size) + QStringLiteral("G");
    }
    // 999.4 stays at 999G; 999.5 rounds to 1000 and moves on to terabytes as 1.0T.
    if (std::round(size) < 1000.0) {
        return whole(size) + QStringLiteral("G");
    }
    return formatDecimal(1, std::min(size / 1000.0, 99.0)) + QStringLiteral("T");
}

namespace {

// Thousands, millions and billions of a value with the three suffixes; the base text below 1000.
QString compactScaled(double value, const char* thousands, const char* millions, const char* billions,
                      const std::function<QString(double)>& base) {
    if (!std::isfinite(value)) {
        return noValueText();
    }
    const double v = atLeastZero(value);
    // The limits are tested from the largest down and lie where the smaller unit would round to
    // 1000. 999,499 is 999.499 thousands and prints as 999, while 999,500 goes to millions and
    // prints as 1.0.
    if (v >= 9.995e11) {
        return QStringLiteral("999") + QLatin1String(billions) + QLatin1Char('+');
    }
    if (v >= 9.995e8) {
        return formatCompact(v / 1e9, QLatin1String(billions));
    }
    if (v >= 999500) {
        return formatCompact(v / 1e6, QLatin1String(millions));
    }
    if (v >= 1000) {
        return formatCompact(v / 1000, QLatin1String(thousands));
    }
    return base(v);
}

} // namespace

QString compactRate(double kilobytesPerSecond) {
    // The input is already in kilobytes, so the first suffix up is M. The cap keeps 999.7, which
    // is still below 1000, from rounding up to 1000K.
    return compactScaled(kilobytesPerSecond, "M", "G", "T",
                         [](double v) { return whole(std::min(v, 999.0)) + QStringLiteral("K"); });
}

QString formatCompactCount(double count) {
    return compactScaled(count, "K", "M", "B", [](double v) { return whole(v); });
}

QString capitalisedFirst(QString word) {
    if (!word.isEmpty()) {
        word[0] = word[0].toUpper();
    }
    return word;
}

QString compactWatts(double watts) {
    if (!std::isfinite(watts)) {
        return noValueText();
    }
    return formatCompact(atLeastZero(watts), QStringLiteral("W"));
}

std::optional<QString> batteryWattsText(const BatterySnapshot& battery) {
    // Only a charge above 0.05 W earns the plus sign; a smaller one falls through to the system
    // figure.
    if (battery.isCharging && battery.batteryWatts > 0.05) {
        return QStringLiteral("+") + compactWatts(battery.batteryWatts);
    }
    double figure = battery.systemWatts;
    // On battery the cell's own power replaces the system figure, with its sign dropped: -12.3
    // while discharging gives 12W. An unknown power source counts as not on battery, and a
    // magnitude up to 0.05 keeps the system figure.
    if (battery.discharging || (battery.isOnBatteryPower.value_or(false) && !battery.isCharging)) {
        const double magnitude = std::fabs(battery.batteryWatts);
        if (magnitude > 0.05) {
            figure = magnitude;
        }
    }
    if (!std::isfinite(figure) || figure <= 0) {
        return std::nullopt;
    }
    return compactWatts(figure);
}

QString compactRPM(int rpm) {
    // Integer division drops the remainder, so 12999 shows as 12k.
    if (rpm > 9999) {
        return QString::number(std::min(rpm / 1000, 99)) + QStringLiteral("k");
    }
    return QString::number(std::max(rpm, 0));
}

QString spokenQuantity(double value, const QString& unit) {
    if (!std::isfinite(value)) {
        return striptext::unavailableWord;
    }
    const double v = atLeastZero(value);
    const QString number = v < 10 ? QString::asprintf("%.1f", v) : whole(v);
    return number + QLatin1Char(' ') + unit;
}

QString spokenRate(double kilobytesPerSecond) {
    if (!std::isfinite(kilobytesPerSecond)) {
        return striptext::unavailableWord;
    }
    const double v = atLeastZero(kilobytesPerSecond);
    if (v < 1000) {
        return spokenQuantity(v, striptext::kilobytesPerSecond);
    }
    if (v < 1e6) {
        return spokenQuantity(v / 1000, striptext::megabytesPerSecond);
    }
    return spokenQuantity(v / 1e6, striptext::gigabytesPerSecond);
}

QString spokenPercent(double value) {
    const auto percent = safeWholePercent(value);
    if (!percent) {
        return striptext::unavailableWord;
    }
    return QString::number(*percent) + striptext::perCent;
}

QString spokenTemperature(double celsius, TemperatureUnit unit) {
    // Conversion comes first, so the value is rounded once, in the unit that is spoken.
    const auto rounded = safeRound(convert(unit, celsius), -100000, 100000);
    if (!rounded) {
        return striptext::unavailableWord;
    }
    return QString::number(*rounded) + QLatin1Char(' ') + accessibilityName(unit);
}

QString spokenRPM(double rpm) {
    const auto rounded = safeRound(rpm);
    if (!rounded) {
        return striptext::unavailableWord;
    }
    return QString::number(*rounded) + striptext::rpm;
}

int recentRingMean(const MetricStore& store, HistoryKey key, double current) {
    const std::vector<double> recent = store.recentSamples(key, 5);
    double sum = 0;
    int count = 0;
    for (const double v : recent) {
        // A sample that is not finite is left out of both sum and count: 10, NaN and 20 give 30 /
        // 2 = 15.
        if (std::isfinite(v)) {
            sum += v;
            ++count;
        }
    }
    const double mean = count > 0 ? sum / count : current;
    return static_cast<int>(safeRound(mean, -1000000000, 1000000000).value_or(0));
}

StripRateText formatStripRate(double kilobytesPerSecond) {
    static const QString kb = QStringLiteral("KB/s");
    if (!std::isfinite(kilobytesPerSecond)) {
        return {noValueText(), kb};
    }
    const double x = atLeastZero(kilobytesPerSecond);
    if (std::round(x) < 1000) {
        return {whole(x), kb};
    }
    static const std::array<std::pair<double, const char*>, 3> larger{
        {{1e3, "MB/s"}, {1e6, "GB/s"}, {1e9, "TB/s"}}};
    // Moves up a unit while the value would round to 1000. 999,700 is 999.7 MB/s, so it goes on to
    // 0.9997 and becomes 1.0 GB/s. From 9.95 the decimal is dropped, as it would round to 10.0,
    // and the last unit stops at 999.
    for (std::size_t i = 0; i < larger.size(); ++i) {
        const double value = x / larger[i].first;
        const QString unit = QString::fromLatin1(larger[i].second);
        if (value < 9.95) {
            return {formatDecimal(1, value), unit};
        }
        const bool last = i + 1 == larger.size();
        if (std::round(value) < 1000 || last) {
            return {whole(std::min(value, 999.0)), unit};
        }
    }
    return {noValueText(), kb}; // not reached
}

} // namespace kestrevane
