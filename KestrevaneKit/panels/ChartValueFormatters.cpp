/*
 * Formats single chart values as text: percentages, disk and network rates, watts and
 * temperatures. The efficiency and disk texts put a prefix before the results of percentText and
 * diskRate, so rounding and unusable input are settled once for both forms.
 */
#include "panels/ChartValueFormatters.h"

#include "core/Formatters.h"
#include "core/SafeRounding.h"
#include "panels/PanelTexts.h"

#include <cmath>

namespace kestrevane {

QString percentText(double value) {
    const auto rounded = safeRound(value);
    return rounded ? QString::number(*rounded) + QLatin1Char('%') : noValueText();
}

QString efficiencyPercentText(double value) {
    return QString::fromUtf8(paneltexts::efficiencyPrefix) + percentText(value);
}

RateText diskRate(double megabytesPerSecond) {
    const double rate = std::isfinite(megabytesPerSecond) && megabytesPerSecond > 0 ? megabytesPerSecond : 0;
    // The unit follows the rounded value: 999.96 rounds to 1000.0 and moves to GB/s, while 999.94
    // stays 999.9 MB/s.
    if (std::round(rate * 10) / 10 >= 1000) {
        return {formatDecimal(2, rate / 1000), QString::fromUtf8(paneltexts::gigabytesPerSecond).trimmed()};
    }
    return {formatDecimal(1, rate), QString::fromUtf8(paneltexts::megabytesPerSecond).trimmed()};
}

QString diskRateText(const QString& prefix, double megabytesPerSecond) {
    return prefix + diskRate(megabytesPerSecond).joined();
}

QString networkRateText(const QString& prefix, double kilobytesPerSecond) {
    return prefix + formatRateKBs(kilobytesPerSecond).joined();
}

QString wattsText(double watts) { return formatDecimal(1, watts) + QString::fromUtf8(paneltexts::watts); }

QString temperatureText(TemperatureUnit unit, double celsius) { return formatTemperature(true, unit, celsius); }

} // namespace kestrevane
