/*
 * Writes a byte count as a short decimal size. byteCountText cuts the input to a whole count,
 * handles zero and counts under 1000 by themselves, then picks a unit, rounds, and moves up a unit
 * if rounding reaches 1000; trimmedDecimal finishes the number. gigabytesText screens out bad
 * input and hands the rest over in bytes.
 */
#include "panels/ByteCountText.h"

#include "core/FormattersNumber.h"
#include "core/SafeRounding.h"
#include "panels/HardwarePanelTexts.h"

#include <array>
#include <cmath>
#include <limits>

namespace kestrevane {

namespace {

struct Unit {
    double scale;
    int decimals;
    const char* name;
};

// Ordered from small to large; the unit search and the step up after rounding both rely on it.
constexpr std::array<Unit, 4> units{{{1e3, 0, hardwaretexts::kilobytesUnit},
                                     {1e6, 1, hardwaretexts::megabytesUnit},
                                     {1e9, 2, hardwaretexts::gigabytesUnit},
                                     {1e12, 2, hardwaretexts::terabytesUnit}}};

// The largest whole count of bytes a size can hold (a signed 64-bit count).
constexpr double largestCount = static_cast<double>(std::numeric_limits<std::int64_t>::max());

// Fixed decimals with the zeros after the point (and a bare point) dropped.
QString trimmedDecimal(double value, int decimals) {
    // Trimming looks for a plain point, so the locale's separator goes in last. Without a point
    // nothing is cut, and 500 keeps its zeros.
    QString text = formatdetail::fixedText(value, decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return formatdetail::withLocaleDecimalPoint(text);
}

} // namespace

QString byteCountText(double bytes) {
    // A fraction such as 0.7 is cut to 0 and reads as zero.
    const double count = std::isnan(bytes) || bytes <= 0 ? 0 : std::trunc(std::min(bytes, largestCount));
    if (count == 0) {
        return QString::fromUtf8(hardwaretexts::zeroBytes);
    }
    if (count < units.front().scale) {
        const auto whole = safeRound(count);
        return QString::number(whole.value_or(0)) + QLatin1Char(' ') +
               QString::fromUtf8(whole == 1 ? hardwaretexts::byteUnit : hardwaretexts::bytesUnit);
    }
    std::size_t index = 0;
    while (index + 1 < units.size() && count >= units[index + 1].scale) {
        ++index;
    }
    double rounded = 0;
    // 1,536,000 gives 1.536 MB, rounded to 1.5. The last unit has no successor, so 1500 TB stays
    // in TB.
    for (;; ++index) {
        const double factor = std::pow(10.0, units[index].decimals);
        rounded = std::round(count / units[index].scale * factor) / factor;
        // 999,999 bytes round to 1000 KB: that is 1 MB.
        if (rounded < 1000 || index + 1 == units.size()) {
            break;
        }
    }
    return trimmedDecimal(rounded, units[index].decimals) + QLatin1Char(' ') + QString::fromUtf8(units[index].name);
}

QString gigabytesText(double gigabytes) {
    if (!std::isfinite(gigabytes) || gigabytes < 0) {
        return noValueText();
    }
    return byteCountText(gigabytes * 1e9);
}

} // namespace kestrevane
