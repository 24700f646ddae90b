/*
 * Maps instants to local calendar dates, does the arithmetic on those dates, and maps the result
 * back to the first instant of a day. Going through dates keeps results right across clock
 * changes.
 */
#include "ai/AICalendar.h"

#include "core/FirstDayOfWeek.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace kestrevane {

AICalendar AICalendar::current() {
    AICalendar calendar;
    calendar.firstDayOfWeek = currentFirstDayOfWeek();
    return calendar;
}

QDate AICalendar::localDate(Date date) const {
    // Floor, not truncation: -0.5 ms must become -1, or an instant just before midnight would land
    // on the next day.
    const auto ms = static_cast<qint64>(std::floor(date.toUnix() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
}

Date AICalendar::startOf(QDate day) const { return Date::fromQDateTime(day.startOfDay(Qt::LocalTime)); }

Date AICalendar::startOfDay(Date date) const { return startOf(localDate(date)); }

Date AICalendar::startOfDayAdding(Date date, int days) const { return startOf(localDate(date).addDays(days)); }

Date AICalendar::startOfMonth(Date date) const {
    const QDate d = localDate(date);
    return startOf(QDate(d.year(), d.month(), 1));
}

Date AICalendar::startOfNextMonth(Date date) const {
    const QDate d = localDate(date);
    return startOf(QDate(d.year(), d.month(), 1).addMonths(1));
}

Date AICalendar::startOfWeek(Date date) const {
    const QDate d = localDate(date);
    // Adding 7 keeps the remainder non-negative. With weeks starting on Sunday (7), a Wednesday
    // (3) gives (3 - 7 + 7) % 7 = 3 days back.
    const int back = (d.dayOfWeek() - static_cast<int>(firstDayOfWeek) + 7) % 7;
    return startOf(d.addDays(-back));
}

int AICalendar::dayOfMonth(Date date) const { return localDate(date).day(); }

} // namespace kestrevane
