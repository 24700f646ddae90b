// The strip's clock texts on top of the shared clock formatters, in the current locale and zone.
#include "strip/StripClockText.h"

#include "strip/ClockFormatters.h"
#include "strip/ClockText.h"
#include "strip/ClockWidth.h"

namespace kestrevane {

StripClockLines stripClockLines(const Date& now, const ClockSettings& settings) {
    const ClockParts parts = clockTextParts(now, settings);
    const ClockLines lines = composeClockText(settings.layout, parts.time, parts.date);
    return {lines.line1, lines.line2.value_or(QString())};
}

QString stripClockSpoken(const Date& now, const ClockSettings& settings) {
    const bool seconds = settings.showsSeconds && settings.layout != ClockLayout::dateOnly;
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::spoken(seconds), currentClockLocale(), currentClockTimeZone())
        .format(now);
}

double stripClockWidth(const ClockSettings& settings) {
    return clockWidth(settings);
}

QString stripShortTime(const Date& date) {
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::localized(QStringLiteral("jm")), currentClockLocale(),
                   currentClockTimeZone())
        .format(date);
}

} // namespace kestrevane
