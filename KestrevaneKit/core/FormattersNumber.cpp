/*
 * Turns finite doubles into plain digit text for the formatters. The digits come from
 * std::to_chars, which ignores any locale, and withLocaleDecimalPoint swaps the point in
 * afterwards as a separate step.
 */
#include "core/FormattersNumber.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kestrevane::formatdetail {

namespace {

// Beyond this many places a double has no further non-zero digits.
constexpr int maxDecimals = 1074;
// Longest integer part of a finite double (1.8e308) plus sign and point.
constexpr int maxIntegerChars = 312;

} // namespace

QString fixedText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, maxDecimals);
    std::string buffer(static_cast<std::size_t>(maxIntegerChars + decimals), '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));

    // A small negative can round to zeros and keep its sign: -0.04 with one place is written
    // "-0.0" and leaves here as "0.0".
    if (!buffer.empty() && buffer.front() == '-'
        && buffer.find_first_not_of("0.", 1) == std::string::npos)
        buffer.erase(0, 1);
    return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

QString wholeText(double value)
{
    // Rounding comes first because to_chars sends exact ties to even: 2.5 gives "3" here, but
    // fixedText alone would give "2".
    return fixedText(std::round(value), 0);
}

QString withLocaleDecimalPoint(QString text)
{
    const QString separator = QLocale().decimalPoint();
    if (!separator.isEmpty() && separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

} // namespace kestrevane::formatdetail
