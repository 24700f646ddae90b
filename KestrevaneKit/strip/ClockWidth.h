#pragma once
// The clock item's width: the widest clock text for the settings in a locale, measured over
// fixed sample dates, rounded up to a whole pixel plus 1, and cached in ClockFormatters under
// `clockWidthKey` until the caches are emptied. It depends on settings and locale only, never on
// the time shown.
#include "core/ClockSettings.h"

#include <QString>

namespace kestrevane {

// locale + "|" + layout raw value + "|" + seconds + "|" + AM/PM, e.g. "en_GB|dateTime|false|true".
QString clockWidthKey(const ClockSettings& settings, const QString& locale);

// The cached width, measured on a miss (outside the lock: two threads that miss at once both
// measure and store the same value).
double clockWidth(const ClockSettings& settings, const QString& locale);

// Same, in the current clock locale (currentClockLocale).
double clockWidth(const ClockSettings& settings);

// Measures without the cache: the widest time over the hours 0, 9, 10, 11, 12, 21, 22, 23 at
// :58:58 on 2026-09-21 and the widest date over days 21…27 of September (every month for the
// layouts that show the month), both in UTC, composed for the layout; two lines take the wider
// line in its own font. Result: ceil(width) + 1.
double measureClockWidth(const ClockSettings& settings, const QString& locale);

} // namespace kestrevane
