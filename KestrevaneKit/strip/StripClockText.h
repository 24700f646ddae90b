#pragma once
// The clock item's texts and width as the strip uses them: the current locale and time zone.
#include "core/Date.h"
#include "editor/ClockSettings.h"

#include <QString>

namespace kestrevane {

struct StripClockLines {
    QString line1;
    QString line2; // empty unless the layout stacks two lines
};

// The clock text of `now` for the settings.
StripClockLines stripClockLines(const Date& now, const ClockSettings& settings);
// The spoken date and time of `now` (with seconds when shown and the layout is not date-only).
QString stripClockSpoken(const Date& now, const ClockSettings& settings);
// The widest clock text for the settings, in points.
double stripClockWidth(const ClockSettings& settings);
// A time of day, shortened, without the date ("3:05 PM").
QString stripShortTime(const Date& date);

} // namespace kestrevane
