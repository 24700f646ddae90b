/*
 * Words an event's time relative to a given moment. The label is chosen from the distance in
 * calendar days and whether the event is running, and the shared formatters write the parts that
 * depend on locale and zone. The order of the checks decides which wording wins.
 */
#include "core/CalendarSnapshot.h"

#include "core/ClockFormatter.h"
#include "core/ClockFormatters.h"
#include "core/CoreTexts.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace kestrevane {

namespace {

const QString kNow = QString::fromUtf8(coretexts::eventNow);
const QString kToday = QString::fromUtf8(coretexts::eventToday);
const QString kTomorrow = QString::fromUtf8(coretexts::eventTomorrow);
const QString kAllDaySuffix = QString::fromUtf8(coretexts::eventAllDaySuffix);

QString formatted(const char* dateTemplate, Date date, const QString& locale, const QString& timeZone)
{
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::localized(QString::fromLatin1(dateTemplate)), locale, timeZone)
        .format(date);
}

// "Today", "Tomorrow", the abbreviated weekday within the week, else the day and month.
QString dayWord(qint64 dayOffset, Date start, const QString& locale, const QString& timeZone)
{
    // Days already past also read as today, which covers an all-day event that began earlier.
    if (dayOffset < 1)
        return kToday;
    if (dayOffset == 1)
        return kTomorrow;
    // Weekday names serve days 2 to 6 only, since day 7 would carry the same name as today.
    return formatted(dayOffset > 6 ? "MMMd" : "EEE", start, locale, timeZone);
}

// The ICU locale of the texts: the clock's own (LC_ALL, LC_TIME, LANG) for the application's
// default locale, else the one given ("C" is ICU's POSIX locale).
QString icuLocale(const QLocale& locale)
{
    if (locale == QLocale())
        return currentClockLocale();
    const QString name = locale.name();
    return name == QLatin1String("C") ? QStringLiteral("en_US_POSIX") : name;
}

} // namespace

QString CalendarSnapshot::Event::timeLabelAt(Date now, const QTimeZone& zone, const QLocale& locale) const
{
    if (!start.has_value())
        return timeLabel;
    // Without an end the event has no length, so it can never satisfy the running test below.
    const Date eventEnd = end.value_or(*start);

    const QString timeZone = QString::fromUtf8(zone.id());
    const QString clockLocale = icuLocale(locale);
    const QDate today = now.toQDateTime().toTimeZone(zone).date();
    const QDate startDay = start->toQDateTime().toTimeZone(zone).date();
    // Dates are compared, not hours: from 23:30 to 00:30 the next morning counts as 1 day.
    const qint64 dayOffset = (today.isValid() && startDay.isValid()) ? today.daysTo(startDay) : 0;

    // Tested before the running check, so an all-day event in progress keeps its day wording.
    if (isAllDay)
        return dayWord(dayOffset, *start, clockLocale, timeZone) + kAllDaySuffix;
    if (*start <= now && eventEnd > now)
        return kNow;
    if (dayOffset > 6)
        return dayWord(dayOffset, *start, clockLocale, timeZone);
    // In ICU templates "j" stands for the locale's preferred hour format, 12 or 24 hours.
    const QString time = formatted("jm", *start, clockLocale, timeZone);
    if (dayOffset >= 1)
        return dayWord(dayOffset, *start, clockLocale, timeZone) + QLatin1Char(' ') + time;
    return time;
}

} // namespace kestrevane
