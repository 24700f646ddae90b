#pragma once
// The first day of the week, the one source of every week the application draws or counts: the
// clock panel's month grid and the AI panels' weeks.
//
// It is ICU's week data for the clock's locale (currentClockLocale), the locale all dates and
// times are written in. Under "C" or "POSIX" that is "en_US_POSIX", whose week starts on Sunday,
// as the C library's own week data for the C locale has it (first_weekday 1, `cal` and the
// desktop's calendars agree); Qt's C locale would say Monday.
#include <QString>
#include <Qt>

namespace kestrevane {

// The first day of the week in an ICU locale ("de_DE" → Monday, "en_US" → Sunday); Sunday, ICU's
// default, when ICU can't build a calendar for it. Safe from any thread.
Qt::DayOfWeek firstDayOfWeek(const QString& locale);

// The same in the current clock locale.
Qt::DayOfWeek currentFirstDayOfWeek();

} // namespace kestrevane
