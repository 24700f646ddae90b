#include "ai/AICalendar.h"
#include "calendar/CalendarCalc.h"
#include "core/ClockFormatter.h"
#include "core/FirstDayOfWeek.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrevane;
using Cell = CalendarCalc::CalendarCell;

namespace {

QString rowText(const std::vector<Cell>& cells, int row) {
    QStringList days;
    for (int i = row * 7; i < row * 7 + 7; ++i) {
        const Cell& c = cells[static_cast<std::size_t>(i)];
        days.append(QString::number(c.day) + (c.isToday ? QStringLiteral("*") : c.inCurrentMonth ? QString() : QStringLiteral("'")));
    }
    return days.join(QLatin1Char(' '));
}

} // namespace

TEST(CalendarCalc, MonthGridForMonthsStartingOnEachWeekday) {
    // Months of 2026 whose first day falls on each weekday, with Sunday (1) or Monday (2) first.
    // "'" marks another month's day, "*" today.
    struct Case {
        QDate today;
        int firstWeekday;
        QString firstRow;
        QString lastRow;
    };
    const std::vector<Case> cases{
        {QDate(2026, 2, 10), 1, "1 2 3 4 5 6 7", "8' 9' 10' 11' 12' 13' 14'"},          // Sunday, four rows
        {QDate(2026, 6, 1), 1, "31' 1* 2 3 4 5 6", "5' 6' 7' 8' 9' 10' 11'"},           // Monday
        {QDate(2026, 9, 30), 1, "30' 31' 1 2 3 4 5", "4' 5' 6' 7' 8' 9' 10'"},          // Tuesday
        {QDate(2026, 4, 1), 1, "29' 30' 31' 1* 2 3 4", "3' 4' 5' 6' 7' 8' 9'"},         // Wednesday
        {QDate(2026, 1, 15), 1, "28' 29' 30' 31' 1 2 3", "1' 2' 3' 4' 5' 6' 7'"},       // Thursday
        {QDate(2026, 5, 31), 1, "26' 27' 28' 29' 30' 1 2", "31* 1' 2' 3' 4' 5' 6'"},    // Friday, sixth row
        {QDate(2026, 8, 1), 1, "26' 27' 28' 29' 30' 31' 1*", "30 31 1' 2' 3' 4' 5'"},   // Saturday
        // Monday first: a month starting on Sunday has six leading days.
        {QDate(2026, 2, 1), 2, "26' 27' 28' 29' 30' 31' 1*", "2' 3' 4' 5' 6' 7' 8'"},
        {QDate(2026, 6, 30), 2, "1 2 3 4 5 6 7", "6' 7' 8' 9' 10' 11' 12'"},
        // Leap February starting on the first weekday (Sunday, 2032).
        {QDate(2032, 2, 29), 1, "1 2 3 4 5 6 7", "7' 8' 9' 10' 11' 12' 13'"},
    };
    for (const Case& c : cases) {
        const auto cells = CalendarCalc::monthGrid(c.today, c.firstWeekday);
        ASSERT_EQ(cells.size(), 42u);
        EXPECT_EQ(rowText(cells, 0), c.firstRow) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(rowText(cells, 5), c.lastRow) << c.today.toString(Qt::ISODate).toStdString();
        // One today, never outside the month, even where another month's day has its number.
        EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const Cell& cell) { return cell.isToday; }), 1);
    }
}

TEST(CalendarCalc, WeekdaySymbolsRotateToTheFirstWeekday) {
    const QStringList sunday{"S", "M", "T", "W", "T", "F", "S"};
    EXPECT_EQ(CalendarCalc::weekdaySymbols(1, sunday), sunday);
    EXPECT_EQ(CalendarCalc::weekdaySymbols(2, sunday), (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_EQ(CalendarCalc::weekdaySymbols(0, sunday), sunday);
    EXPECT_EQ(CalendarCalc::weekdaySymbols(9, sunday), (QStringList{"S", "S", "M", "T", "W", "T", "F"}));
    EXPECT_TRUE(CalendarCalc::weekdaySymbols(1, QStringList{"S", "M"}).isEmpty());

    // From the locale: a German week begins on Monday ("M"), an American one on Sunday.
    EXPECT_EQ(CalendarCalc::sundayBased(firstDayOfWeek(QStringLiteral("de_DE"))), 2);
    EXPECT_EQ(CalendarCalc::sundayBased(firstDayOfWeek(QStringLiteral("en_US"))), 1);
    EXPECT_EQ(CalendarCalc::sundayBased(Qt::Saturday), 7);
    const QStringList german = CalendarCalc::veryShortWeekdaySymbols(QStringLiteral("de_DE"));
    EXPECT_EQ(CalendarCalc::weekdaySymbols(2, german).join(QString()), QStringLiteral("MDMDFSS"));
}

TEST(CalendarCalc, TheMonthGridAndTheAIWeeksStartOnTheSameDay) {
    // The C locale's week starts on Sunday, as its dates and the C library's own week data have it.
    struct Case {
        const char* locale;
        Qt::DayOfWeek first;
    };
    const Case cases[] = {
        {"C", Qt::Sunday},
        {"POSIX", Qt::Sunday},
        {"en_US.UTF-8", Qt::Sunday},
        {"de_DE.UTF-8", Qt::Monday},
        {"en_GB.UTF-8", Qt::Monday},
        {"ar_EG.UTF-8", Qt::Saturday},
    };
    for (const Case& c : cases) {
        const testsupport::ScopedEnv env("LC_ALL", QString::fromLatin1(c.locale));
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(AICalendar::current().firstDayOfWeek, c.first);
        // The month grid's first column (the panel asks the same function in the clock locale).
        EXPECT_EQ(firstDayOfWeek(currentClockLocale()), c.first);
    }
}

TEST(CalendarCalc, OffsetLabels) {
    const QString minus(QChar(0x2212));
    struct Case {
        int seconds;
        QString label;
    };
    const std::vector<Case> cases{
        {0, "local"},          {30, "local"},         {-59, "local"},       {9 * 3600, "+9h"},
        {-5 * 3600, minus + "5h"}, {5 * 3600 + 1800, "+5:30"}, {-(3 * 3600 + 1800), minus + "3:30"},
        {45 * 60, "+0:45"},    {5 * 3600 + 1805, "+5:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarCalc::offsetLabel(c.seconds), c.label) << c.seconds;
    }
    // Both zones are taken at the date: New York is 5 hours behind London in January, and still 4
    // hours in the week when the United States have changed their clocks and Britain has not.
    const Date january = Date::fromQDateTime(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    const Date march = Date::fromQDateTime(QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(CalendarCalc::offsetLabel("America/New_York", january, "Europe/London"), minus + "5h");
    EXPECT_EQ(CalendarCalc::offsetLabel("America/New_York", march, "Europe/London"), minus + "4h");
    EXPECT_EQ(CalendarCalc::offsetLabel("Asia/Kolkata", january, "Europe/London"), "+5:30");
    EXPECT_EQ(CalendarCalc::offsetLabel("Nowhere/Atlantis", january, "Asia/Tokyo"), "local");
}
