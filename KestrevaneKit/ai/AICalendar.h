#pragma once
// Calendar arithmetic of the AI readers and calculations, in the process's local time zone
// (which follows TZ). Days, weeks and months begin at local midnight; daylight-saving days are
// 23 or 25 hours long. Dates are seconds since 2001-01-01 UTC (core/Date.h).
#include "core/Date.h"

#include <QDate>
#include <QString>
#include <optional>

namespace kestrevane {

struct AICalendar {
    // The first day of a week: the clock locale's (core/FirstDayOfWeek.h, as the calendar's month
    // grid has it), or whatever a test pins.
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;

    // The calendar of the current clock locale.
    static AICalendar current();

    // The local calendar date that contains `date`.
    QDate localDate(Date date) const;
    // The first instant of a local calendar day.
    Date startOf(QDate day) const;
    // The first instant of the local day that contains `date`.
    Date startOfDay(Date date) const;
    // The start of the day `days` calendar days after (before, when negative) the day of `date`.
    Date startOfDayAdding(Date date, int days) const;
    // The month that contains `date`: its first instant and the first instant of the next month.
    Date startOfMonth(Date date) const;
    Date startOfNextMonth(Date date) const;
    // The week that contains `date`, starting on firstDayOfWeek.
    Date startOfWeek(Date date) const;
    // Day of the month (1…31) of `date`.
    int dayOfMonth(Date date) const;
};

} // namespace kestrevane
