#include "core/CalendarSnapshot.h"

#include "core/CoreTexts.h"

#include <QDateTime>

#include <algorithm>

namespace kestrevane {

namespace {

const QString kNow = QString::fromUtf8(coretexts::eventNow);
const QString kToday = QString::fromUtf8(coretexts::eventToday);
const QString kTomorrow = QString::fromUtf8(coretexts::eventTomorrow);
const QString kAllDaySuffix = QString::fromUtf8(coretexts::eventAllDaySuffix);

struct FormatToken {
    qsizetype begin = -1;
    qsizetype end = -1; // one past the last character
};

// The locale's pattern for a day of the month with its abbreviated month name ("MMM d" in
// English, "d. MMM" in German), cut out of the locale's long date pattern so that the order
// and the separator between the two follow the locale.
QString dayAndShortMonthPattern(const QLocale& locale)
{
    const QString pattern = locale.dateFormat(QLocale::LongFormat);
    FormatToken day;
    FormatToken month;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        if (!quoted) {
            if (c == QLatin1Char('d') && run <= 2 && day.begin < 0)
                day = {i, i + run};
            else if (c == QLatin1Char('M') && month.begin < 0)
                month = {i, i + run};
        }
        i += run;
    }
    if (day.begin < 0 || month.begin < 0)
        return QStringLiteral("MMM d");
    const qsizetype first = std::min(day.begin, month.begin);
    qsizetype last = std::max(day.end, month.end);
    // Keep a literal that belongs to the last number, such as the Japanese day sign.
    while (last < pattern.size() && pattern.at(last).isLetter() && pattern.at(last).unicode() > 127)
        ++last;
    QString cut = pattern.mid(first, last - first);
    // A spelled-out month becomes its abbreviation; a numeric month keeps the locale's own form.
    if (month.end - month.begin == 4)
        cut.replace(month.begin - first, 4, QStringLiteral("MMM"));
    return cut;
}

QString dayWord(qint64 dayOffset, const QDate& date, const QLocale& locale)
{
    if (dayOffset < 1)
        return kToday;
    if (dayOffset == 1)
        return kTomorrow;
    if (dayOffset > 6)
        return locale.toString(date, dayAndShortMonthPattern(locale));
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

} // namespace

QString CalendarSnapshot::Event::timeLabelAt(Date now, const QTimeZone& zone, const QLocale& locale) const
{
    if (!start.has_value())
        return timeLabel;
    const Date eventEnd = end.value_or(*start);

    const QDateTime startTime = start->toQDateTime().toTimeZone(zone);
    const QDate today = now.toQDateTime().toTimeZone(zone).date();
    const QDate startDay = startTime.date();
    const qint64 dayOffset = (today.isValid() && startDay.isValid()) ? today.daysTo(startDay) : 0;

    if (isAllDay)
        return dayWord(dayOffset, startDay, locale) + kAllDaySuffix;
    if (*start <= now && eventEnd > now)
        return kNow;

    const QString time = locale.toString(startTime.time(), QLocale::ShortFormat);
    if (dayOffset > 6)
        return dayWord(dayOffset, startDay, locale);
    if (dayOffset >= 1)
        return dayWord(dayOffset, startDay, locale) + QLatin1Char(' ') + time;
    return time;
}

} // namespace kestrevane
