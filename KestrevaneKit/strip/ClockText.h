#pragma once
// The clock item's text: a time part and a date part in the user's locale and zone, composed
// into one line or, for the stacked layout, two. Formatters come from ClockFormatters.
#include "core/ClockSettings.h"
#include "core/Date.h"

#include <QString>

#include <optional>

namespace kestrevane {

struct ClockParts {
    QString time;
    std::optional<QString> date;  // absent for the `time` layout
    friend bool operator==(const ClockParts&, const ClockParts&) = default;
};

struct ClockLines {
    QString line1;
    std::optional<QString> line2;  // the date under the time, `stacked` only
    friend bool operator==(const ClockLines&, const ClockLines&) = default;
};

// The date-format template of a layout's date part: none for `time`, "EEE" for `dayTime`,
// "EEE d" for `dateTime`, "dM" for `numericDateTime`, "EEE d MMM" for the others.
std::optional<QString> clockDateTemplate(ClockLayout layout);

// True when the locale writes hours on a 12-hour clock (its pattern for the template "j" has an
// "a" outside quoted text); a locale without such a pattern counts as 24-hour.
bool uses12HourClock(const QString& locale);

// The time ("jm", or "jms" with seconds) and the layout's date for `date`. With AM/PM off the
// marker is formatted as empty and the whitespace it leaves is collapsed (every Unicode space,
// U+202F included), so "9:41 AM" reads "9:41" and Korean "오전 9:41" reads "9:41". The time
// part is computed for every layout, `dateOnly` included.
ClockParts clockTextParts(Date date, const ClockSettings& settings, const QString& locale, const QString& timeZone);

// Same, in the current clock locale and zone (currentClockLocale, currentClockTimeZone).
ClockParts clockTextParts(Date date, const ClockSettings& settings);

// The lines a layout shows (an absent date counts as empty): `time` the time; `dateOnly` the
// date; `stacked` the time over the date; `dateTime` date + " · " + time; the other layouts
// date + " " + time.
ClockLines composeClockText(ClockLayout layout, const QString& time, const std::optional<QString>& date);

} // namespace kestrevane
