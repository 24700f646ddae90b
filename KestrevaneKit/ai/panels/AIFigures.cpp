/*
 * Formats percentages, money, decimals, reset moments and lists of names. The money and decimal
 * helpers first turn away non-finite values, then flatten amounts too small to show, then pass the
 * rest to the shared formatters. The list helper alone keeps state here, a cached ICU formatter
 * guarded by a mutex.
 */
#include "ai/panels/AIFigures.h"

#include "ai/AIUsageTexts.h"
#include "core/ClockFormatter.h"
#include "core/ClockFormatters.h"
#include "core/Formatters.h"
#include "core/SafeRounding.h"

#include <unicode/listformatter.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrevane {

QString aiPercentText(double pct) {
    const auto rounded = safeRound(pct);
    return rounded ? QString::number(*rounded) + QLatin1Char('%') : noValueText();
}

QString aiMoneyText(int digits, double amount) {
    if (!std::isfinite(amount)) {
        return noValueText();
    }
    // "$-0.00" would be the formatter's text for a tiny negative amount.
    const double unit = std::pow(10.0, -std::max(digits, 0));
    // With two digits the unit is 0.01, so -0.004 becomes 0 while -0.006 goes on to the formatter.
    // Negative digits count as 0 here, giving a unit of 1.
    if (std::fabs(amount) < unit / 2) {
        amount = 0;
    }
    return AICalc::usdText(digits, amount);
}

QString aiOneDecimalText(double value) {
    if (!std::isfinite(value)) {
        return noValueText();
    }
    // Half of the last shown digit is 0.05, so -0.04 becomes 0 and loses its sign.
    if (std::fabs(value) < 0.05) {
        value = 0;
    }
    return formatFixedPoint(1, value);
}

QString aiResetMomentText(Date reset, Date now, const QString& locale, const QString& timeZone) {
    ClockFormatters& formatters = ClockFormatters::shared();
    // The calendar day of each moment in the zone, as digits whatever the locale.
    const ClockFormatter day = formatters.formatter(ClockFormatters::Style::fixedPattern(QStringLiteral("yyyy-MM-dd")),
                                                    QStringLiteral("en_US_POSIX"), timeZone);
    const QString resetDay = day.format(reset);
    const QString today = day.format(now);
    QString dateTemplate = QStringLiteral("jm");
    // Comparing day texts follows the calendar, not elapsed hours: 23:50 and 00:10 are twenty
    // minutes apart but count as different days.
    if (resetDay != today) {
        const bool sameYear = resetDay.section(QLatin1Char('-'), 0, 0) == today.section(QLatin1Char('-'), 0, 0);
        dateTemplate = sameYear ? QStringLiteral("MMMdjm") : QStringLiteral("yMMMdjm");
    }
    return formatters.formatter(ClockFormatters::Style::localized(dateTemplate), locale, timeZone).format(reset);
}

QString aiResetMomentText(Date reset, Date now) {
    return aiResetMomentText(reset, now, currentClockLocale(), currentClockTimeZone());
}

QString aiListText(const QStringList& names) {
    if (names.size() < 2) {
        // value(0) gives an empty string for an empty list instead of reading out of range.
        return names.value(0);
    }
    // One formatter for the locale last asked for: building it costs more than the whole list.
    static std::mutex lock;
    static QString cachedLocale;
    static std::unique_ptr<icu::ListFormatter> formatter;
    // The lock is held until the text is joined, because a call for another locale would replace
    // the formatter while it is in use.
    const std::lock_guard<std::mutex> guard(lock);
    UErrorCode status = U_ZERO_ERROR;
    const QString locale = currentClockLocale();
    // A failed creation leaves the pointer null, so the next call tries again even for the same
    // locale.
    if (!formatter || locale != cachedLocale) {
        formatter.reset(icu::ListFormatter::createInstance(icu::Locale(locale.toUtf8().constData()), status));
        cachedLocale = locale;
    }
    if (U_SUCCESS(status) && formatter) {
        std::vector<icu::UnicodeString> items;
        items.reserve(static_cast<std::size_t>(names.size()));
        for (const QString& name : names) {
            items.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<int32_t>(name.size()));
        }
        icu::UnicodeString joined;
        formatter->format(items.data(), static_cast<int32_t>(items.size()), joined, status);
        if (U_SUCCESS(status)) {
            // The length is passed because ICU's getBuffer does not promise a terminating null.
            return QString(reinterpret_cast<const QChar*>(joined.getBuffer()), joined.length());
        }
    }
    // If ICU cannot create the formatter or join the names, they still appear, separated by plain
    // commas.
    return names.join(QStringLiteral(", "));
}

} // namespace kestrevane
