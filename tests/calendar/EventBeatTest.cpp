#include "calendar/EventBeat.h"
#include "calendar/IcsEventReader.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

Date beatUtc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
}

QByteArray beatEvent(const QByteArray& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:e\r\nSUMMARY:Beat\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The event's one result read for the week from `at`, as the calendar reader gives it.
std::optional<IcsEventResult> readBeatAt(const QByteArray& text, Date at) {
    IcsEventReader reader({at, at.adding(8 * 86400.0), QStringLiteral("Europe/Berlin"), QString()});
    const IcsFileEvents events = reader.read(text);
    if (!events.ok || events.events.empty()) {
        return std::nullopt;
    }
    return events.events.front();
}

} // namespace

namespace kestrevane {
void PrintTo(const CalendarOccurrence& o, std::ostream* out) {
    *out << std::fixed << (o.start ? o.start->secondsSinceReference - 794137000 : -1);
}
} // namespace kestrevane

// An event carried on along its beat has exactly the occurrences a new read of its text gives for the
// later window, capped the same; an event whose starts don't keep a plain beat (parts, exceptions, a
// clock change near) has none and is read again.
TEST(EventBeat, CarriesAnEventOnAsReadingItAgainWould) {
    struct Case {
        const char* what;
        QByteArray lines;
        Date first;         // the window of the first read
        double later;       // seconds later: the window it is carried on to
        bool beat;          // it keeps a beat
    };
    const Date at = beatUtc(2026, 3, 2, 10);
    const Case cases[] = {
        {"every second, one second long", "DTSTART:20260302T100000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY\r\n", at,
         60, true},
        {"every second since 1970", "DTSTART:19700101T000000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=SECONDLY\r\n", at, 3600,
         true},
        {"every 7 minutes without an end", "DTSTART:20260301T000000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL=7\r\n", at,
         3 * 3600, true},
        {"every 3 s until a time in the window",
         "DTSTART:20260302T000000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;INTERVAL=3;UNTIL=20260302T100130Z\r\n", at,
         40, true},
        {"a count that ends in the window", "DTSTART:20260302T095930Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;COUNT=100\r\n",
         at, 45, true},
        {"a count that ended before the later window",
         "DTSTART:20260302T095930Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;COUNT=100\r\n", at, 600, true},
        {"hourly in a zone, days from a clock change",
         "DTSTART;TZID=Europe/Berlin:20260301T000000\r\nDURATION:PT10M\r\nRRULE:FREQ=HOURLY\r\n", at, 20 * 3600, true},
        {"minutely in a zone, past its clock change", "DTSTART;TZID=Europe/Berlin:20260301T000000\r\nRRULE:FREQ=MINUTELY\r\n",
         beatUtc(2026, 3, 28, 12), 3600, false},
        {"with parts", "DTSTART:20260302T000000Z\r\nRRULE:FREQ=MINUTELY;BYSECOND=0,30\r\n", at, 600, false},
        {"with parts that keep a beat for a while", "DTSTART:20260302T000000Z\r\nRRULE:FREQ=MINUTELY;BYHOUR=10\r\n", at,
         3600, false},
        {"with an exception", "DTSTART:20260302T000000Z\r\nRRULE:FREQ=SECONDLY\r\nEXDATE:20260302T100500Z\r\n", at, 60,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<IcsEventResult> first = readBeatAt(beatEvent(c.lines), c.first);
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->capped);
        EXPECT_EQ(first->beatSeconds > 0, c.beat);
        const Date later = c.first.adding(c.later);
        const std::optional<IcsEventResult> carried =
            EventBeat::continued(*first, later.secondsSinceReference, later.adding(8 * 86400.0).secondsSinceReference);
        if (!c.beat) {
            EXPECT_FALSE(carried);
            continue;
        }
        ASSERT_TRUE(carried);
        const std::optional<IcsEventResult> again = readBeatAt(beatEvent(c.lines), later);
        const std::vector<CalendarOccurrence> expected = again ? again->occurrences : std::vector<CalendarOccurrence>{};
        EXPECT_EQ(carried->occurrences, expected);
        EXPECT_EQ(carried->capped, again && again->capped);
        if (carried->capped) {
            EXPECT_EQ(carried->cappedFrom, again->cappedFrom);
        }
    }
}

// A beat known only up to a time (a zone's, a day ahead) carries the event that far and then leaves
// it to be read again; a window past it gets nothing.
TEST(EventBeat, ABeatKnownOnlySoFarStopsThere) {
    IcsEventResult event;
    CalendarOccurrence tick;
    tick.title = QStringLiteral("Tick");
    for (int i = 0; i < 3; ++i) {
        tick.start = Date{1000.0 + 10 * i};
        tick.end = Date{1001.0 + 10 * i};
        event.occurrences.push_back(tick);
    }
    event.capped = true;
    event.cappedFrom = 1020;
    event.beatSeconds = 10;
    event.beatUntil = 1060;
    event.beatEnds = false;

    const std::optional<IcsEventResult> near = EventBeat::continued(event, 1025, 5000);
    ASSERT_TRUE(near);
    ASSERT_EQ(near->occurrences.size(), 4u);  // 1030 to 1060
    EXPECT_EQ(near->occurrences.back().start->secondsSinceReference, 1060);
    EXPECT_TRUE(near->capped);
    EXPECT_EQ(near->cappedFrom, 1060);
    EXPECT_EQ(near->beatSeconds, 0);  // read again from there
    EXPECT_FALSE(EventBeat::continued(event, 1065, 5000));

    event.beatEnds = true;  // the rule's own end: nothing follows
    const std::optional<IcsEventResult> ended = EventBeat::continued(event, 1065, 5000);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->occurrences.empty());
    EXPECT_FALSE(ended->capped);
}
