// The strip's clock texts on top of the shared clock formatters, in the current locale and zone.
#include "strip/StripClockText.h"

#include "core/ClockFormatters.h"
#include "strip/ClockText.h"
#include "strip/ClockWidth.h"

namespace kestrevane {

StripClockTexts stripClockTexts(const Date& now, const ClockSettings& settings, bool withSpoken) {
    const QString locale = currentClockLocale();
    const QString zone = currentClockTimeZone();
    const ClockParts parts = clockTextParts(now, settings, locale, zone);
    const ClockLines lines = composeClockText(settings.layout, parts.time, parts.date);
    // Leaves before the spoken formatter is looked up, so a caller that needs only the visible
    // lines does not pay for it.
    if (!withSpoken) {
        return {lines.line1, lines.line2.value_or(QString()), QString()};
    }
    // A date-only layout overrides the seconds setting, which may still be on from another layout.
    const bool seconds = settings.showsSeconds && settings.layout != ClockLayout::dateOnly;
    const QString spoken =
        ClockFormatters::shared().formatter(ClockFormatters::Style::spoken(seconds), locale, zone).format(now);
    return {lines.line1, lines.line2.value_or(QString()), spoken};
}

double stripClockWidth(const ClockSettings& settings) {
    return clockWidth(settings);
}

// Locale and zone are asked for on each call and not kept here, so this text follows the same
// sources as stripClockTexts.
QString stripShortTime(const Date& date) {
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::localized(QStringLiteral("jm")), currentClockLocale(),
                   currentClockTimeZone())
        .format(date);
}

} // namespace kestrevane
