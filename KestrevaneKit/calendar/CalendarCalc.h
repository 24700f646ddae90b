#pragma once
// The pure calculations behind the clock panel: the month grid, the weekday initials above it
// and the short offset of a world clock from the local zone.
#include "core/Date.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrevane {

struct CalendarCalc {
    struct CalendarCell {
        int day = 0;                  // the day of the month shown
        bool inCurrentMonth = false;  // false for the previous month's and next month's days
        bool isToday = false;         // only the given day, inside its own month
        friend bool operator==(const CalendarCell&, const CalendarCell&) = default;
    };

    // Six weeks of seven cells, row by row, for the month of `today` (a Gregorian date), the rows
    // starting on `firstWeekday` (1 = Sunday … 7 = Saturday).
    static std::vector<CalendarCell> monthGrid(QDate today, int firstWeekday);

    // The seven very short weekday symbols (`sundayFirst`, Sunday first) rotated to begin at
    // `firstWeekday` (clamped to 1…7); empty unless there are exactly seven symbols.
    static QStringList weekdaySymbols(int firstWeekday, const QStringList& sundayFirst);
    // The locale's very short standalone weekday symbols, Sunday first (ICU; "S", "M", … in en).
    static QStringList veryShortWeekdaySymbols(const QString& locale);
    // `day` counted from Sunday: 1 = Sunday … 7 = Saturday, as `monthGrid` and `weekdaySymbols`
    // take it.
    static int sundayBased(Qt::DayOfWeek day);

    // "local" below a minute apart; otherwise the sign ("+" or U+2212 "−"), the hours and "h"
    // ("+9h"), or hours ":" two-digit minutes ("+5:30", "−3:30", "+0:45").
    static QString offsetLabel(int secondsAhead);
    // The offset of `zoneId` from `referenceZoneId` at `date` (ICU zones); an unknown zone counts
    // as the reference.
    static QString offsetLabel(const QString& zoneId, Date date, const QString& referenceZoneId);
    // Seconds from UTC of the zone at the date; nothing for an identifier ICU does not know.
    static std::optional<int> secondsFromUtc(const QString& zoneId, Date date);
    // Whether ICU knows the zone identifier.
    static bool isKnownZone(const QString& zoneId);
};

} // namespace kestrevane
