#pragma once
// The clock item's texts and width as the strip uses them: the current locale and time zone.
#include "core/ClockSettings.h"
#include "core/Date.h"

#include <QString>

namespace kestrevane {

struct StripClockTexts {
    QString line1;
    QString line2;  // empty unless the layout stacks two lines
    QString spoken; // the date and time (with seconds when shown and the layout is not date-only)
};

// The clock texts of `now` for the settings, with the locale and zone read once; the spoken text
// is left empty unless asked for.
StripClockTexts stripClockTexts(const Date& now, const ClockSettings& settings, bool withSpoken = true);
// The widest clock text for the settings, in points.
double stripClockWidth(const ClockSettings& settings);
// A time of day, shortened, without the date ("3:05 PM").
QString stripShortTime(const Date& date);

} // namespace kestrevane
