/*
 * Does the calendar arithmetic with Qt's dates and asks ICU for what depends on a locale or a time
 * zone. The functions keep no state and report bad input through their results: an empty list, no
 * value, or a plain fallback. Weekdays are counted from Sunday = 1 throughout, so Qt's
 * Monday-based numbers are converted before use.
 */
#include "calendar/CalendarCalc.h"

#include "calendar/IcuText.h"
#include "calendar/ZoneClock.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kestrevane {

namespace {

using icutext::fromIcu;

icu::Locale icuLocale(const QString& locale) { return icu::Locale(locale.toUtf8().constData()); }

} // namespace

std::vector<CalendarCalc::CalendarCell> CalendarCalc::monthGrid(QDate today, int firstWeekday) {
    const QDate monthStart(today.year(), today.month(), 1);
    // An invalid date still yields 42 cells: no lead, a month of 30 days, and day 1 marked as
    // today.
    const int todayDay = today.isValid() ? today.day() : 1;
    // Qt counts Monday = 1 … Sunday = 7; here Sunday = 1 … Saturday = 7.
    const int startWeekday = monthStart.isValid() ? monthStart.dayOfWeek() % 7 + 1 : firstWeekday;
    // The days of the previous month shown before the 1st. C++ keeps the sign in `%`, hence the
    // second round: a month starting on Sunday (1) with rows from Monday (2) gives −1, then 6.
    const int lead = ((startWeekday - firstWeekday) % 7 + 7) % 7;
    const int daysInMonth = monthStart.isValid() ? monthStart.daysInMonth() : 30;
    const QDate previous = monthStart.addMonths(-1);
    const int daysInPrevious = previous.isValid() ? previous.daysInMonth() : 30;

    std::vector<CalendarCell> cells;
    cells.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const int k = i - lead;
        if (k < 0) {
            // With a lead of 2 after a month of 31 days, `k` runs −2, −1 and the cells show 30 and
            // 31.
            cells.push_back({daysInPrevious + k + 1, false, false});
            continue;
        }
        const int n = k + 1;
        if (n > daysInMonth) {
            cells.push_back({n - daysInMonth, false, false});
        } else {
            cells.push_back({n, true, n == todayDay});
        }
    }
    return cells;
}

QStringList CalendarCalc::weekdaySymbols(int firstWeekday, const QStringList& sundayFirst) {
    if (sundayFirst.size() != 7) {
        return {};
    }
    // A start of 2 moves one symbol to the end: Monday first, Sunday last.
    const int start = std::clamp(firstWeekday - 1, 0, 6);
    return sundayFirst.mid(start) + sundayFirst.mid(0, start);
}

QStringList CalendarCalc::veryShortWeekdaySymbols(const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(locale), status);
    if (U_FAILURE(status)) {
        return {};
    }
    int32_t count = 0;
    const icu::UnicodeString* days =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW);
    QStringList out;
    // ICU's array is indexed by UCAL_SUNDAY (1) … UCAL_SATURDAY (7); index 0 is unused.
    for (int32_t i = UCAL_SUNDAY; i < count && i <= UCAL_SATURDAY; ++i) {
        out.append(fromIcu(days[i]));
    }
    return out;
}

// Monday goes from 1 to 2, and Sunday from 7 to 1.
int CalendarCalc::sundayBased(Qt::DayOfWeek day) { return static_cast<int>(day) % 7 + 1; }

QString CalendarCalc::offsetLabel(int secondsAhead) {
    const int magnitude = std::abs(secondsAhead);
    if (magnitude < 60) {
        return QStringLiteral("local");
    }
    const int hours = magnitude / 3600;
    // Leftover seconds are dropped. 19800 s is 330 minutes, less 5 × 60, which leaves 30 and gives
    // "+5:30".
    const int minutes = magnitude / 60 - hours * 60;
    const QString sign = secondsAhead < 0 ? QString(QChar(0x2212)) : QStringLiteral("+");
    if (minutes == 0) {
        return sign + QString::number(hours) + QLatin1Char('h');
    }
    return sign + QString::number(hours) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
}

std::optional<int> CalendarCalc::secondsFromUtc(const QString& zoneId, Date date) {
    const ZoneClock zone(zoneId);
    if (!zone.isValid()) {
        return std::nullopt;
    }
    return zone.offsetAt(date);
}

bool CalendarCalc::isKnownZone(const QString& zoneId) { return ZoneClock(zoneId).isValid(); }

QString CalendarCalc::offsetLabel(const QString& zoneId, Date date, const QString& referenceZoneId) {
    // Both offsets are taken at the same instant, so daylight saving counts in each zone by its
    // own rules.
    const std::optional<int> reference = secondsFromUtc(referenceZoneId, date);
    const std::optional<int> zone = secondsFromUtc(zoneId, date);
    // If either zone is unknown the label is "local", the same as for no difference.
    if (!reference || !zone) {
        return offsetLabel(0);
    }
    return offsetLabel(*zone - *reference);
}

} // namespace kestrevane
