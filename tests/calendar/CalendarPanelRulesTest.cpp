// What "Up next" lists of a snapshot at the time it is drawn, and what it says when it lists none.
#include "calendar/CalendarPanelRules.h"
#include "calendar/CalendarTexts.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kestrevane;

// Named, not anonymous: the calendar tests are built as one unit.
namespace panelrulestest {

const Date now = Date::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));

CalendarSnapshot::Event event(const char* title, quint64 series, double startIn, double seconds) {
    CalendarSnapshot::Event e;
    e.title = QString::fromUtf8(title);
    e.series = series;
    e.start = now.adding(startIn);
    e.end = now.adding(startIn + seconds);
    return e;
}


// The rows are chosen among the events that have not ended when the panel is drawn: one series
// takes at most two while another is left, and all three when none is.
TEST(CalendarPanelRules, TheRowsAreChosenAmongTheEventsNotEnded) {
    struct Case {
        const char* name;
        std::vector<CalendarSnapshot::Event> events;
        QStringList rows;
    };
    const Case cases[] = {
        {"a series and a later meeting",
         {event("Tick 1", 3, 10, 60), event("Tick 2", 3, 20, 60), event("Tick 3", 3, 30, 60), event("Meeting", 2, 3600, 60)},
         {"Tick 1", "Tick 2", "Meeting"}},
        {"a series and a meeting that has ended",
         {event("Meeting", 2, -120, 60), event("Tick 1", 3, 10, 60), event("Tick 2", 3, 20, 60), event("Tick 3", 3, 30, 60)},
         {"Tick 1", "Tick 2", "Tick 3"}},
        {"ended ones of the series leave it its share",
         {event("Tick 0", 3, -120, 60), event("Tick 1", 3, 10, 60), event("Tick 2", 3, 20, 60), event("Tick 3", 3, 30, 60),
          event("Meeting", 2, 3600, 60)},
         {"Tick 1", "Tick 2", "Meeting"}},
        {"events of no known series are each their own",
         {event("One", 0, 10, 60), event("Two", 0, 20, 60), event("Three", 0, 30, 60), event("Four", 0, 40, 60)},
         {"One", "Two", "Three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarSnapshot snapshot;
        snapshot.authorized = true;
        snapshot.authorization = CalendarAuthorization::authorized;
        snapshot.events = c.events;
        QStringList rows;
        for (const CalendarSnapshot::Event& e : CalendarPanelRules::upcomingEvents(snapshot, now)) {
            rows.append(e.title);
        }
        EXPECT_EQ(rows.join(QStringLiteral(", ")).toStdString(), c.rows.join(QStringLiteral(", ")).toStdString());
    }
}

// With no event listed, "Up next" says whether calendar files are still to be read; with events
// listed, or before access is granted (the prompt speaks then), it says nothing of its own.
TEST(CalendarPanelRules, UpNextSaysWhyItListsNothing) {
    const QString reading = QString::fromUtf8(calendartexts::readingCalendars);
    const QString none = QString::fromUtf8(calendartexts::noUpcomingEvents);
    struct Case {
        CalendarAuthorization authorization;
        int filesWaiting;
        std::size_t listed;
        std::optional<QString> status;
    };
    const Case cases[] = {
        {CalendarAuthorization::authorized, 0, 0, none},
        {CalendarAuthorization::authorized, 1, 0, reading},
        {CalendarAuthorization::authorized, 240, 0, reading},
        {CalendarAuthorization::authorized, 3, 2, std::nullopt},
        {CalendarAuthorization::authorized, 0, 3, std::nullopt},
        {CalendarAuthorization::notDetermined, 3, 0, std::nullopt},
        {CalendarAuthorization::denied, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.authorization) << " waiting " << c.filesWaiting << " listed " << c.listed);
        CalendarSnapshot snapshot;
        snapshot.authorization = c.authorization;
        snapshot.authorized = c.authorization == CalendarAuthorization::authorized;
        snapshot.filesWaiting = c.filesWaiting;
        EXPECT_EQ(CalendarPanelRules::upcomingStatus(snapshot, c.listed), c.status);
    }
}

} // namespace panelrulestest
