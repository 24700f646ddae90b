// The rules that turn what the store offers into "Up next": the snapshot's kept events and the
// panel's three rows, now and until the next read.
#include "calendar/CalendarEventSelection.h"
#include "calendar/CalendarPanelRules.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace kestrevane;

// Named, not anonymous: the calendar tests are built as one unit.
namespace eventselectiontest {

// Monday 2 March 2026, 10:00 UTC.
const Date now = Date::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
const Date midnight = Date::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC));
constexpr double hour = 3600;
constexpr double day = 86400;

CalendarOccurrence timed(const QString& title, quint64 series, double startIn, double seconds) {
    CalendarOccurrence o;
    o.title = title;
    o.series = series;
    o.start = now.adding(startIn);
    o.end = now.adding(startIn + seconds);
    return o;
}

CalendarOccurrence allDay(const QString& title, quint64 series, int dayFromToday) {
    CalendarOccurrence o;
    o.title = title;
    o.series = series;
    o.isAllDay = true;
    o.start = midnight.adding(dayFromToday * day);
    o.end = midnight.adding((dayFromToday + 1) * day);
    return o;
}

// `count` occurrences of one series, "<title> #0", "<title> #1", …, `every` seconds apart.
std::vector<CalendarOccurrence> repeating(const char* title, quint64 series, double firstIn, double every, int count,
                                          double seconds) {
    std::vector<CalendarOccurrence> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(timed(QStringLiteral("%1 #%2").arg(QString::fromUtf8(title)).arg(i), series, firstIn + i * every, seconds));
    }
    return out;
}

std::vector<CalendarOccurrence> allDays(const char* title, quint64 series, int firstDay, int count) {
    std::vector<CalendarOccurrence> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(allDay(QStringLiteral("%1 #%2").arg(QString::fromUtf8(title)).arg(i), series, firstDay + i));
    }
    return out;
}

std::vector<CalendarOccurrence> joined(std::initializer_list<std::vector<CalendarOccurrence>> parts) {
    std::vector<CalendarOccurrence> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The titles, as one text (so that a failure reads plainly).
template <typename Events>
std::string titles(const Events& events) {
    QStringList out;
    for (const auto& event : events) {
        out.append(event.title);
    }
    return out.join(QStringLiteral(", ")).toStdString();
}

std::string titles(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }


// "Up next" lists the three soonest short events, filled up with the soonest long ones, in start
// order; one series takes at most two rows while other events are there, and no row is left empty
// while an event is known. The snapshot is made from what the store offers (every occurrence here,
// in reverse), gathered in bounded room; its rows are read when it is made and 75 s on, before the
// next read. The whole list's rule (`selectEvents`) gives the same rows as the snapshot's.
TEST(CalendarEventSelection, TheRowsAreTheSoonestShortEventsOneSeriesTakingAtMostTwo) {
    struct Case {
        const char* name;
        std::vector<CalendarOccurrence> offered;
        QStringList rows;
        QStringList rowsLater;  // 75 s on
    };
    const auto meeting = timed(QStringLiteral("Meeting"), 2, 4 * day, hour);
    const Case cases[] = {
        {"a daily stand-up in an hour and a meeting in four days",
         joined({repeating("Stand-up", 1, hour, day, 7, 900), {meeting}}),
         {"Stand-up #0", "Stand-up #1", "Meeting"},
         {"Stand-up #0", "Stand-up #1", "Meeting"}},
        {"an invitation every two seconds for an hour, and a meeting",
         joined({repeating("Dense", 3, 0, 2, 1800, 1), {meeting}}),
         {"Dense #0", "Dense #1", "Meeting"},
         {"Dense #45", "Dense #46", "Meeting"}},  // the first ones lasting until the next read
        {"a daily stand-up alone fills every row", repeating("Stand-up", 1, hour, day, 7, 900),
         {"Stand-up #0", "Stand-up #1", "Stand-up #2"},
         {"Stand-up #0", "Stand-up #1", "Stand-up #2"}},
        {"two daily series: the three soonest, each taking no more than two",
         joined({repeating("Stand-up", 1, hour, day, 7, 900), repeating("Lunch", 6, 2 * hour, day, 7, hour), {meeting}}),
         {"Stand-up #0", "Lunch #0", "Stand-up #1"},
         {"Stand-up #0", "Lunch #0", "Stand-up #1"}},
        {"five timed events and two all-day ones, those of no known series each its own",
         {timed("Timed 1", 0, hour, 900), timed("Timed 2", 0, 2 * hour, 900), timed("Timed 3", 0, 3 * hour, 900),
          timed("Timed 4", 8, day, 900), timed("Timed 5", 0, 2 * day, 900), allDay("Holiday", 0, 1),
          allDay("Trip", 0, 2)},
         {"Timed 1", "Timed 2", "Timed 3"},
         {"Timed 1", "Timed 2", "Timed 3"}},
        {"one timed event and four all-day ones, in start order",
         {allDay("Today", 0, 0), timed("Timed", 0, 2 * hour, 900), allDay("Tuesday", 0, 1),
          allDay("Wednesday", 0, 2), allDay("Thursday", 0, 3)},
         {"Today", "Timed", "Tuesday"},
         {"Today", "Timed", "Tuesday"}},
        {"a daily all-day series and a holiday", joined({allDays("Shift", 4, 0, 7), {allDay("Holiday", 5, 5)}}),
         {"Shift #0", "Shift #1", "Holiday"},
         {"Shift #0", "Shift #1", "Holiday"}},
        {"an event without a start is short",
         {timed("Timed", 0, hour, 900), CalendarOccurrence{QStringLiteral("Unplaced"), {}, {}, {}, false, 0},
          allDay("Holiday", 0, 1), allDay("Trip", 0, 2)},
         {"Timed", "Holiday", "Unplaced"},
         {"Timed", "Holiday", "Unplaced"}},
        {"events that end before the next read leave their rows to the next ones",
         joined({repeating("Quick", 0, 0, 5, 7, 30), repeating("Later", 0, hour, hour, 3, 900)}),
         {"Quick #0", "Quick #1", "Quick #2"},
         {"Later #0", "Later #1", "Later #2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarEventSelection::Earliest earliest(now.adding(CalendarEventSelection::listedForSeconds));
        for (auto it = c.offered.rbegin(); it != c.offered.rend(); ++it) {
            earliest.offer(*it);
        }
        CalendarSnapshot snapshot;
        snapshot.authorized = true;
        snapshot.authorization = CalendarAuthorization::authorized;
        snapshot.events = CalendarEventSelection::snapshotEvents(earliest.take(), now, QStringLiteral("en_US"),
                                                                 QStringLiteral("Europe/Berlin"));
        EXPECT_EQ(titles(CalendarPanelRules::upcomingEvents(snapshot, now)), titles(c.rows));
        EXPECT_EQ(titles(CalendarPanelRules::upcomingEvents(snapshot, now.adding(75))), titles(c.rowsLater));
        std::vector<CalendarOccurrence> sorted = c.offered;
        CalendarEventSelection::sortByStart(sorted);
        EXPECT_EQ(titles(CalendarEventSelection::selectEvents(sorted, 3)), titles(c.rows));
    }
}

// Gathered one at a time in bounded room, in any order, the occurrences give what the whole sorted
// list keeps: for many mixes of series, lengths, ties, missing dates and occurrences that end before
// the next read.
TEST(CalendarEventSelection, WhatIsGatheredInBoundedRoomIsWhatTheWholeListKeeps) {
    const double starts[] = {-hour, -1, 0, 2, 10, 60, 89, 90, 120, hour, day, 3 * day};
    const double lengths[] = {1, 30, 100, hour, day, day + hour};
    const Date listedUntil = now.adding(CalendarEventSelection::listedForSeconds);
    for (unsigned seed = 0; seed < 400; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        std::vector<CalendarOccurrence> offered;
        const int count = 1 + pick(40);
        for (int i = 0; i < count; ++i) {
            const QString title = QStringLiteral("#%1").arg(i);
            const quint64 series = quint64(pick(4));  // 0: each its own
            const int kind = pick(20);
            if (kind == 0) {
                offered.push_back(CalendarOccurrence{title, {}, {}, {}, false, series});
            } else if (kind <= 2) {
                offered.push_back(allDay(title, series, pick(7)));
            } else {
                CalendarOccurrence o = timed(title, series, starts[pick(12)], lengths[pick(6)]);
                if (kind == 3) {
                    o.end.reset();
                }
                offered.push_back(o);
            }
        }
        CalendarEventSelection::Earliest earliest(listedUntil);
        for (const CalendarOccurrence& o : offered) {
            earliest.offer(o);
        }
        std::vector<CalendarOccurrence> sorted = offered;
        CalendarEventSelection::sortByStart(sorted);
        const std::vector<CalendarOccurrence> kept = CalendarEventSelection::keptEvents(sorted, listedUntil);
        EXPECT_EQ(titles(earliest.take()), titles(kept));
        EXPECT_LE(kept.size(), std::size_t(CalendarEventSelection::shortKept + CalendarEventSelection::lastingKept +
                                           CalendarEventSelection::longKept));
    }
}

} // namespace eventselectiontest
