/*
 * Turns a moment and the clock settings into text in two steps: clockTextParts formats the time
 * and date through the shared formatters, and composeClockText arranges them for the layout. The
 * steps are separate, so a caller can compose parts that come from different moments. No state is
 * kept here.
 */
#include "strip/ClockText.h"

#include "core/ClockFormatters.h"

namespace kestrevane {

std::optional<QString> clockDateTemplate(ClockLayout layout) {
    switch (layout) {
    case ClockLayout::time: return std::nullopt;
    case ClockLayout::dayTime: return QStringLiteral("EEE");
    case ClockLayout::dateTime: return QStringLiteral("EEE d");
    case ClockLayout::numericDateTime: return QStringLiteral("dM");
    case ClockLayout::fullDateTime:
    case ClockLayout::stacked:
    case ClockLayout::dateOnly: return QStringLiteral("EEE d MMM");
    }
    // Reached just for a value outside the enum, since the switch covers the named layouts.
    return std::nullopt;
}

bool uses12HourClock(const QString& locale) {
    // The zone plays no part in a pattern; one fixed zone keeps this to one cache entry.
    const QString pattern =
        ClockFormatters::shared().formatter(ClockFormatters::Style::localized(QStringLiteral("j")), locale,
                                            QStringLiteral("UTC")).pattern();
    // Tracks whether the scan is inside quoted literal text. "h a" returns true, while in "H 'a'"
    // the letter is quoted and is skipped. A doubled quote flips the flag twice and leaves it as
    // it was.
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('a')) {
            return true;
        }
    }
    return false;
}

ClockParts clockTextParts(Date date, const ClockSettings& settings, const QString& locale, const QString& timeZone) {
    ClockFormatters& formatters = ClockFormatters::shared();
    const QString timeTemplate = settings.showsSeconds ? QStringLiteral("jms") : QStringLiteral("jm");
    ClockParts parts;
    if (settings.showsAMPM) {
        parts.time = formatters.formatter(ClockFormatters::Style::localized(timeTemplate), locale, timeZone).format(date);
    } else {
        // QString::simplified trims and collapses every run of Unicode whitespace to one space.
        parts.time = formatters.formatter(ClockFormatters::Style::withoutAMPM(timeTemplate), locale, timeZone)
                         .format(date)
                         .simplified();
    }
    // For the `time` layout there is no template, so parts.date stays empty and no date formatter
    // is requested.
    if (const auto dateTemplate = clockDateTemplate(settings.layout)) {
        parts.date = formatters.formatter(ClockFormatters::Style::localized(*dateTemplate), locale, timeZone).format(date);
    }
    return parts;
}

ClockParts clockTextParts(Date date, const ClockSettings& settings) {
    return clockTextParts(date, settings, currentClockLocale(), currentClockTimeZone());
}

ClockLines composeClockText(ClockLayout layout, const QString& time, const std::optional<QString>& date) {
    // An absent date becomes an empty string but the separator stays: `dayTime` with no date and
    // "9:41" gives " 9:41".
    const QString day = date.value_or(QString());
    switch (layout) {
    case ClockLayout::time: return {time, std::nullopt};
    case ClockLayout::dateOnly: return {day, std::nullopt};
    case ClockLayout::stacked: return {time, day};
    case ClockLayout::dateTime: return {day + QStringLiteral(" \u00B7 ") + time, std::nullopt};
    case ClockLayout::dayTime:
    case ClockLayout::fullDateTime:
    case ClockLayout::numericDateTime: return {day + QLatin1Char(' ') + time, std::nullopt};
    }
    return {time, std::nullopt};
}

} // namespace kestrevane
