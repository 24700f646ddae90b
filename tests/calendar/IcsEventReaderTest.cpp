// The calendar reader against small calendars in the shapes real exporters write: the series, its
// revisions and its instances read as RFC 5545 has them.
#include "calendar/CalendarFolderStore.h"
#include "calendar/IcsEventReader.h"
#include "calendar/IcsZoneNames.h"

#include "core/LogCapture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Qt::UTC fixes the meaning of the fields, so the machine's own zone does not shift them. Seconds
// are left at zero, which lets starts be compared and printed to the minute without losing
// anything.
Date utcAt(int y, int mo, int d, int h, int mi = 0) {
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

// Sunday 1 March 2026 to Sunday 15 March 2026, UTC.
const Date readerWindowStart = utcAt(2026, 3, 1, 0);
// Fourteen days after the start, and an occurrence that begins later is not expected in any list.
// The row with a part moved three days earlier leans on this end: its rule's starts of 15 to 17
// March lie past the window, yet moved they become 12 to 14 March and must be listed, while the
// one of 18 March becomes 15 March 10:00 and is left out.
const Date readerWindowEnd = utcAt(2026, 3, 15, 0);

// `body` holds whole components, zone blocks included, and must end in its own CRLF, because
// END:VCALENDAR is joined straight on to it. An unfinished last line would swallow that end marker
// and spoil the calendar.
QByteArray vcalendar(const QByteArray& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// Each occurrence as "title dd HH:mm dd HH:mm" in UTC, in time order.
QStringList listed(const IcsFileEvents& events) {
    // A list of its own, since the sort below reorders it. The reader gives occurrences event by
    // event, so a series and its changed instances come one after the other here, not mixed by
    // time.
    std::vector<CalendarOccurrence> all = events.occurrences();
    // Stable, so occurrences with one start stay in the order the reader gave them, and expected
    // lists depend on that. With "Run" and "Run early" both at 09 10:00, the series' own
    // occurrence is expected before the one from the changed part.
    std::stable_sort(all.begin(), all.end(), [](const CalendarOccurrence& a, const CalendarOccurrence& b) {
        // Start is optional and is read here without a check, so the list must hold no occurrence
        // without one.
        return *a.start < *b.start;
    });
    QStringList out;
    for (const CalendarOccurrence& o : all) {
        // The title and times go in through one call of arg with several strings, which replaces
        // the places in a single pass, so a "%1" inside a title would stay as it is. A missing end
        // shows as "-", which tells it from an end equal to the start. The month is left out: the
        // window lies within March, so the day is enough to tell its starts apart.
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(o.title, o.start->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")),
                            o.end ? o.end->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")) : QStringLiteral("-"),
                            o.isAllDay ? QStringLiteral(" all-day") : QString()));
    }
    return out;
}

// A zone of the file's own that ICU does not know by name: nine hours east of UTC all year.
const QByteArray eastZone = "BEGIN:VTIMEZONE\r\nTZID:Custom East\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                            "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:CE\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// Outlook's block for its Windows zone name.
const QByteArray outlookZone = "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\nBEGIN:STANDARD\r\n"
                               "DTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                               "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
                               "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                               "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// An all-day daily series of five days from Monday 2 March, and Outlook's moved instance of
// Wednesday 4 March (to Friday 13 March) given by `recurrenceId`.
QByteArray outlookAllDay(const QByteArray& recurrenceId) {
    // `recurrenceId` is the whole property line without its CRLF, which is added here. Both events
    // share one UID, which is what ties the moved instance to its series. The series covers 2 to 6
    // March, so a right reading drops the 4th and adds the 13th. Midnight of the 4th in Outlook's
    // zone is 3 March 23:00 UTC, or 18:00 on the 3rd in New York: turning it into the user's zone
    // first would drop the wrong day, so the date as written has to count.
    return outlookZone +
           "BEGIN:VEVENT\r\nUID:040000008200E00074C5B7101A82E00800000000\r\nSUMMARY:Offsite\r\n"
           "DTSTART;VALUE=DATE:20260302\r\nDTEND;VALUE=DATE:20260303\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
           "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\nSEQUENCE:0\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:040000008200E00074C5B7101A82E00800000000\r\nSUMMARY:Offsite moved\r\n" +
           recurrenceId + "\r\nDTSTART;VALUE=DATE:20260313\r\nDTEND;VALUE=DATE:20260314\r\n"
           "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\nSEQUENCE:1\r\nEND:VEVENT\r\n";
}

} // namespace

// One row a shape: the occurrences in the window (UTC) and, where the file holds what the reader
// cannot use, the note that says so.
TEST(IcsEventReader, ReadsSeriesRevisionsAndInstancesAsTheStandardHasThem) {
    // A row is a whole calendar body with its result, so a new shape is added as data and the loop
    // below stays as it is. Rows do not depend on one another.
    struct Case {
        // Shown with a failure through SCOPED_TRACE, so it has to tell the rows apart by itself.
        const char* what;
        // It decides where an all-day event begins, as the lists are in UTC. Midnight of 3 March
        // in Auckland, 13 hours ahead, is 02 11:00, and midnight of 2 March in New York is 02
        // 05:00. After New York's clocks change on 8 March the same midnight is 04:00, which is
        // why the moved day there begins at 13 04:00. Starts with a zone of their own do not move
        // with it.
        const char* zone;  // the user's
        // Components only, as vcalendar() adds the frame around them. Their order is part of some
        // rows: a higher SEQUENCE is put before a lower one to show that position does not decide,
        // and two overrides with equal SEQUENCE show that there it does.
        QByteArray body;
        // In the form listed() writes and in its order, ties included. A cancelled or excluded
        // instance is checked by its absence, as the lists are compared whole.
        QStringList expected;
        // A null pointer asks for silence, not for "don't care": such a row fails if the reader
        // says anything. Give a new row a fragment only where its file holds something the reader
        // passes over or has to interpret, such as a zone name without a block.
        const char* note = nullptr;  // a fragment of the one note expected; none: no note
    };
    // UNTIL is a moment, and the first rows fail if it is compared as a wall time. 09:00 in Tokyo
    // is 00:00 UTC, so UNTIL=20260308T000000Z is exactly the start of the 8th, and that start is
    // kept; compared by wall clock, 09:00 would lie after 00:00 and the day would be lost. West of
    // UTC the slip goes the other way: UNTIL=20260305T140000Z is 09:00 in New York, so the start
    // at noon on the 5th (17:00 UTC) must not appear.
    const Case cases[] = {
        {"UNTIL in UTC, a start east of UTC: the last start is UNTIL itself (Thunderbird)", "Europe/Berlin",
         "BEGIN:VEVENT\r\nUID:tb-1\r\nSUMMARY:Stand-up\r\nDTSTART;TZID=Asia/Tokyo:20260303T090000\r\n"
         "DTEND;TZID=Asia/Tokyo:20260303T091500\r\nRRULE:FREQ=DAILY;UNTIL=20260308T000000Z\r\nEND:VEVENT\r\n",
         {"Stand-up 03 00:00 03 00:15", "Stand-up 04 00:00 04 00:15", "Stand-up 05 00:00 05 00:15",
          "Stand-up 06 00:00 06 00:15", "Stand-up 07 00:00 07 00:15", "Stand-up 08 00:00 08 00:15"}},
        {"UNTIL in UTC, a zone of the file's own east of UTC", "UTC",
         eastZone + "BEGIN:VEVENT\r\nUID:own-1\r\nSUMMARY:East\r\nDTSTART;TZID=Custom East:20260303T090000\r\n"
                    "DURATION:PT30M\r\nRRULE:FREQ=DAILY;UNTIL=20260305T000000Z\r\nEND:VEVENT\r\n",
         {"East 03 00:00 03 00:30", "East 04 00:00 04 00:30", "East 05 00:00 05 00:30"}},
        {"UNTIL in UTC, a start west of UTC: nothing after it (Nextcloud)", "America/New_York",
         "BEGIN:VEVENT\r\nUID:nc-1\r\nSUMMARY:Twice daily\r\nDTSTART;TZID=America/New_York:20260303T090000\r\n"
         "DTEND;TZID=America/New_York:20260303T093000\r\nRRULE:FREQ=DAILY;BYHOUR=9,12;UNTIL=20260305T140000Z\r\n"
         "END:VEVENT\r\n",
         {"Twice daily 03 14:00 03 14:30", "Twice daily 03 17:00 03 17:30", "Twice daily 04 14:00 04 14:30",
          "Twice daily 04 17:00 04 17:30", "Twice daily 05 14:00 05 14:30"}},
        {"two RDATE lines", "UTC",
         "BEGIN:VEVENT\r\nUID:r-1\r\nSUMMARY:Dates\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\n"
         "RDATE:20260304T090000Z\r\nRDATE:20260306T090000Z\r\nEND:VEVENT\r\n",
         {"Dates 03 09:00 03 10:00", "Dates 04 09:00 04 10:00", "Dates 06 09:00 06 10:00"}},
        {"an RRULE, RDATEs on one line and EXDATEs on one line and on another", "Europe/Berlin",
         "BEGIN:VEVENT\r\nUID:x-1\r\nSUMMARY:Mixed\r\nDTSTART;TZID=Europe/Berlin:20260302T100000\r\n"
         "DTEND;TZID=Europe/Berlin:20260302T110000\r\nRRULE:FREQ=DAILY;COUNT=7\r\n"
         "EXDATE;TZID=Europe/Berlin:20260303T100000,20260304T100000\r\n"
         "RDATE;TZID=Europe/Berlin:20260310T100000,20260311T100000\r\n"
         "EXDATE;TZID=Europe/Berlin:20260306T100000\r\nEND:VEVENT\r\n",
         {"Mixed 02 09:00 02 10:00", "Mixed 05 09:00 05 10:00", "Mixed 07 09:00 07 10:00", "Mixed 08 09:00 08 10:00",
          "Mixed 10 09:00 10 10:00", "Mixed 11 09:00 11 10:00"}},
        {"two SEQUENCEs of one UID: the higher stands, wherever it is in the file", "UTC",
         "BEGIN:VEVENT\r\nUID:s-1\r\nSEQUENCE:2\r\nSUMMARY:Review v2\r\nDTSTART:20260302T150000Z\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:20260304T150000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:s-1\r\nSEQUENCE:1\r\nSUMMARY:Review\r\nDTSTART:20260302T140000Z\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;COUNT=6\r\nEND:VEVENT\r\n",
         {"Review v2 02 15:00 02 16:00", "Review v2 03 15:00 03 16:00", "Review v2 05 15:00 05 16:00"}},
        {"two overrides of one instance: the higher SEQUENCE stands", "UTC",
         "BEGIN:VEVENT\r\nUID:o-1\r\nSUMMARY:Sync\r\nDTSTART:20260302T100000Z\r\nDURATION:PT30M\r\n"
         "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:o-1\r\nSEQUENCE:2\r\nRECURRENCE-ID:20260303T100000Z\r\nSUMMARY:Sync late\r\n"
         "DTSTART:20260303T160000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:o-1\r\nSEQUENCE:1\r\nRECURRENCE-ID:20260303T100000Z\r\nSUMMARY:Sync early\r\n"
         "DTSTART:20260303T080000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n",
         {"Sync 02 10:00 02 10:30", "Sync late 03 16:00 03 16:30", "Sync 04 10:00 04 10:30"}},
        {"two overrides of one instance with one SEQUENCE: the later in the file stands", "UTC",
         "BEGIN:VEVENT\r\nUID:o-2\r\nSUMMARY:Sync\r\nDTSTART:20260302T100000Z\r\nDURATION:PT30M\r\n"
         "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:o-2\r\nRECURRENCE-ID:20260303T100000Z\r\nSUMMARY:Sync first\r\n"
         "DTSTART:20260303T160000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:o-2\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260303T110000\r\nSUMMARY:Sync second\r\n"
         "DTSTART:20260303T080000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n",
         {"Sync 02 10:00 02 10:30", "Sync second 03 08:00 03 08:30", "Sync 04 10:00 04 10:30"}},
        {"Outlook's all-day instance named by a time in its zone", "America/New_York",
         outlookAllDay("RECURRENCE-ID;TZID=W. Europe Standard Time:20260304T000000"),
         {"Offsite 02 05:00 03 05:00 all-day", "Offsite 03 05:00 04 05:00 all-day", "Offsite 05 05:00 06 05:00 all-day",
          "Offsite 06 05:00 07 05:00 all-day", "Offsite moved 13 04:00 14 04:00 all-day"}},
        {"Outlook's all-day instance named by a time in UTC", "Asia/Tokyo",
         outlookAllDay("RECURRENCE-ID:20260304T000000Z"),
         {"Offsite 01 15:00 02 15:00 all-day", "Offsite 02 15:00 03 15:00 all-day", "Offsite 04 15:00 05 15:00 all-day",
          "Offsite 05 15:00 06 15:00 all-day", "Offsite moved 12 15:00 13 15:00 all-day"}},
        {"an all-day series' EXDATE given as a time in the writer's zone", "America/New_York",
         outlookZone + "BEGIN:VEVENT\r\nUID:ad-1\r\nSUMMARY:Leave\r\nDTSTART;VALUE=DATE:20260302\r\n"
                       "DTEND;VALUE=DATE:20260303\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                       "EXDATE;TZID=W. Europe Standard Time:20260303T000000\r\nEND:VEVENT\r\n",
         {"Leave 02 05:00 03 05:00 all-day", "Leave 04 05:00 05 05:00 all-day"}},
        {"an EXDATE and a RECURRENCE-ID without a zone, on a series in one: the series' wall time", "Europe/Berlin",
         "BEGIN:VEVENT\r\nUID:fl-1\r\nSUMMARY:Call\r\nDTSTART;TZID=America/New_York:20260302T090000\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:20260303T090000\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:fl-1\r\nSUMMARY:Call moved\r\nRECURRENCE-ID:20260304T090000\r\n"
         "DTSTART;TZID=America/New_York:20260304T150000\r\nDURATION:PT1H\r\nEND:VEVENT\r\n",
         {"Call 02 14:00 02 15:00", "Call moved 04 20:00 04 21:00", "Call 05 14:00 05 15:00"}},
        {"THISANDFUTURE: the instance's changes hold for every later one", "Europe/Berlin",
         "BEGIN:VEVENT\r\nUID:f-1\r\nSUMMARY:Planning\r\nDTSTART;TZID=Europe/Berlin:20260302T100000\r\n"
         "DTEND;TZID=Europe/Berlin:20260302T110000\r\nRRULE:FREQ=DAILY;COUNT=6\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:f-1\r\nSEQUENCE:1\r\nRECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20260304T100000\r\n"
         "SUMMARY:Planning (new room)\r\nLOCATION:Room 2\r\nDTSTART;TZID=Europe/Berlin:20260304T113000\r\n"
         "DTEND;TZID=Europe/Berlin:20260304T130000\r\nEND:VEVENT\r\n",
         {"Planning 02 09:00 02 10:00", "Planning 03 09:00 03 10:00", "Planning (new room) 04 10:30 04 12:00",
          "Planning (new room) 05 10:30 05 12:00", "Planning (new room) 06 10:30 06 12:00",
          "Planning (new room) 07 10:30 07 12:00"}},
        {"THISANDFUTURE, then one later instance moved on its own", "UTC",
         "BEGIN:VEVENT\r\nUID:f-2\r\nSUMMARY:Daily\r\nDTSTART:20260302T100000Z\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:f-2\r\nRECURRENCE-ID:20260305T100000Z\r\nSUMMARY:Daily moved\r\n"
         "DTSTART:20260305T170000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:f-2\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260303T100000Z\r\nSUMMARY:Daily later\r\n"
         "DTSTART:20260303T120000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n",
         {"Daily 02 10:00 02 11:00", "Daily later 03 12:00 03 12:30", "Daily later 04 12:00 04 12:30",
          "Daily moved 05 17:00 05 18:00", "Daily later 06 12:00 06 12:30"}},
        {"THISANDFUTURE three days earlier: the window's end filled from past it", "UTC",
         "BEGIN:VEVENT\r\nUID:f-4\r\nSUMMARY:Run\r\nDTSTART:20260309T100000Z\r\nDURATION:PT30M\r\n"
         "RRULE:FREQ=DAILY;COUNT=12\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:f-4\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260311T100000Z\r\nSUMMARY:Run early\r\n"
         "DTSTART:20260308T100000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n",
         {"Run early 08 10:00 08 10:30", "Run 09 10:00 09 10:30", "Run early 09 10:00 09 10:30", "Run 10 10:00 10 10:30",
          "Run early 10 10:00 10 10:30", "Run early 11 10:00 11 10:30", "Run early 12 10:00 12 10:30",
          "Run early 13 10:00 13 10:30", "Run early 14 10:00 14 10:30"}},
        {"THISANDFUTURE cancelled: the series ends there", "UTC",
         "BEGIN:VEVENT\r\nUID:f-3\r\nSUMMARY:Course\r\nDTSTART:20260302T100000Z\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:f-3\r\nRECURRENCE-ID;RANGE=THISANDFUTURE:20260304T100000Z\r\nSTATUS:CANCELLED\r\n"
         "SUMMARY:Course\r\nDTSTART:20260304T100000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n",
         {"Course 02 10:00 02 11:00", "Course 03 10:00 03 11:00"}},
        {"RDATE periods end where they say", "UTC",
         "BEGIN:VEVENT\r\nUID:p-1\r\nSUMMARY:Slots\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\n"
         "RDATE;VALUE=PERIOD:20260305T130000Z/20260305T160000Z,20260306T080000Z/PT30M\r\nEND:VEVENT\r\n",
         {"Slots 03 09:00 03 10:00", "Slots 05 13:00 05 16:00", "Slots 06 08:00 06 08:30"}},
        {"a rule with both UNTIL and COUNT is not used, and said", "UTC",
         "BEGIN:VEVENT\r\nUID:u-1\r\nSUMMARY:Both ends\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;UNTIL=20260310T090000Z;COUNT=3\r\nEND:VEVENT\r\n",
         {"Both ends 03 09:00 03 10:00"}, "RRULE \"FREQ=DAILY;UNTIL=20260310T090000Z;COUNT=3\" of \"Both ends\" is not "
                                          "used (it gives both UNTIL and COUNT)"},
        {"a misspelled part: the rule is not used, and said", "UTC",
         "BEGIN:VEVENT\r\nUID:u-2\r\nSUMMARY:Typo\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=WEEKLY;BYDAYS=TU,TH\r\nEND:VEVENT\r\n",
         {"Typo 03 09:00 03 10:00"}, "RRULE \"FREQ=WEEKLY;BYDAYS=TU,TH\" of \"Typo\" is not used (it can't be read)"},
        {"an RDATE that is not a date is said, the others kept", "UTC",
         "BEGIN:VEVENT\r\nUID:u-3\r\nSUMMARY:Extra\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\n"
         "RDATE:next tuesday\r\nRDATE:20260305T090000Z\r\nEND:VEVENT\r\n",
         {"Extra 03 09:00 03 10:00", "Extra 05 09:00 05 10:00"}, "RDATE \"next tuesday\" of \"Extra\" is not used"},
        {"an instance moved, then deleted: the newer series' EXDATE removes the older override (CalDAV)", "UTC",
         "BEGIN:VEVENT\r\nUID:d-1\r\nSEQUENCE:1\r\nSUMMARY:Sync\r\nDTSTART:20260302T100000Z\r\nDURATION:PT30M\r\n"
         "RRULE:FREQ=DAILY;COUNT=4\r\nEXDATE:20260303T100000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:d-1\r\nSEQUENCE:0\r\nRECURRENCE-ID:20260303T100000Z\r\nSUMMARY:Sync moved\r\n"
         "DTSTART:20260303T160000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n",
         {"Sync 02 10:00 02 10:30", "Sync 04 10:00 04 10:30", "Sync 05 10:00 05 10:30"}},
        {"an override newer than the series' EXDATE of it stands", "UTC",
         "BEGIN:VEVENT\r\nUID:d-2\r\nSEQUENCE:1\r\nSUMMARY:Sync\r\nDTSTART:20260302T100000Z\r\nDURATION:PT30M\r\n"
         "RRULE:FREQ=DAILY;COUNT=3\r\nEXDATE;TZID=Europe/Berlin:20260303T110000\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:d-2\r\nSEQUENCE:2\r\nRECURRENCE-ID:20260303T100000Z\r\nSUMMARY:Sync moved\r\n"
         "DTSTART:20260303T160000Z\r\nDURATION:PT30M\r\nEND:VEVENT\r\n",
         {"Sync 02 10:00 02 10:30", "Sync moved 03 16:00 03 16:30", "Sync 04 10:00 04 10:30"}},
        {"empty LOCATION, DESCRIPTION and URL lines are empty text, not said", "UTC",
         "BEGIN:VEVENT\r\nUID:e-1\r\nSUMMARY:Blank\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\nLOCATION:\r\n"
         "DESCRIPTION:\r\nURL:\r\nEND:VEVENT\r\n",
         {"Blank 03 09:00 03 10:00"}},
        {"a zone name with a vendor's prefix and no VTIMEZONE: the zone it ends in, said", "UTC",
         "BEGIN:VEVENT\r\nUID:z-1\r\nSUMMARY:Prefixed\r\nDTSTART;TZID=/mozilla.org/20050126_1/America/New_York:20260303T090000\r\n"
         "DTEND;TZID=/mozilla.org/20050126_1/America/New_York:20260303T100000\r\nEND:VEVENT\r\n",
         {"Prefixed 03 14:00 03 15:00"}, "is read as America/New_York"},
        {"a Windows zone name and no VTIMEZONE: the zone ICU maps it to, said (Outlook)", "UTC",
         "BEGIN:VEVENT\r\nUID:z-2\r\nSUMMARY:Windows\r\nDTSTART;TZID=\"Pacific Standard Time\":20260303T090000\r\n"
         "DTEND;TZID=\"Pacific Standard Time\":20260303T093000\r\nEND:VEVENT\r\n",
         {"Windows 03 17:00 03 17:30"}, "is read as America/Los_Angeles"},
        {"a start in a zone, a floating end: the end in the start's zone", "Europe/Berlin",
         "BEGIN:VEVENT\r\nUID:fe-1\r\nSUMMARY:Call\r\nDTSTART;TZID=America/New_York:20260303T090000\r\n"
         "DTEND:20260303T100000\r\nEND:VEVENT\r\n",
         {"Call 03 14:00 03 15:00"}},
        {"a date as the start, a time in UTC as the end: the days it names", "Pacific/Auckland",
         "BEGIN:VEVENT\r\nUID:fe-2\r\nSUMMARY:Leave\r\nDTSTART;VALUE=DATE:20260303\r\nDTEND:20260304T000000Z\r\nEND:VEVENT\r\n",
         {"Leave 02 11:00 03 11:00 all-day"}},
        {"a date as UNTIL of a timed series: that day's start is the last", "UTC",
         "BEGIN:VEVENT\r\nUID:ud-1\r\nSUMMARY:Daily\r\nDTSTART;TZID=America/Los_Angeles:20260303T090000\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;UNTIL=20260305\r\nEND:VEVENT\r\n",
         {"Daily 03 17:00 03 18:00", "Daily 04 17:00 04 18:00", "Daily 05 17:00 05 18:00"}},
        {"a date as EXDATE of a timed series: that day's starts left out", "UTC",
         "BEGIN:VEVENT\r\nUID:xd-1\r\nSUMMARY:Twice\r\nDTSTART;TZID=Europe/Berlin:20260303T090000\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=DAILY;BYHOUR=9,23;COUNT=6\r\nEXDATE;VALUE=DATE:20260304\r\nEND:VEVENT\r\n",
         {"Twice 03 08:00 03 09:00", "Twice 03 22:00 03 23:00", "Twice 05 08:00 05 09:00", "Twice 05 22:00 05 23:00"}},
    };
    // The rows after a failed EXPECT are still run, but a failed ASSERT leaves the whole test, so
    // the rows behind it are not checked in that run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window and zone are given when the reader is made, so a row with another zone needs
        // a reader of its own.
        IcsEventReader reader({readerWindowStart, readerWindowEnd, QString::fromUtf8(c.zone), QString()});
        const IcsFileEvents events = reader.read(vcalendar(c.body));
        // Without a result the later checks would only repeat the failure in a less clear form, so
        // the test stops here with the reader's own error text.
        ASSERT_TRUE(events.ok) << events.error.toStdString();
        // This holds for the rows with a note as well: a rule or date that is passed over does not
        // make the reading of the file incomplete.
        EXPECT_TRUE(events.complete);
        // Joined into one string, a missing, extra or misplaced occurrence shows in a single
        // message with both lists in full. Converted to std::string because gtest prints that as
        // readable text.
        EXPECT_EQ(listed(events).join(QStringLiteral("; ")).toStdString(), c.expected.join(QStringLiteral("; ")).toStdString());
        if (c.note == nullptr) {
            // Guards against needless notes, for example about an empty LOCATION line or a
            // cancelled instance, which are ordinary in real calendars.
            EXPECT_TRUE(events.notes.isEmpty()) << events.notes.join(QStringLiteral("; ")).toStdString();
        } else {
            // Exactly one, even where the same cause occurs twice in the event: the rows with an
            // odd zone name use it for both DTSTART and DTEND and still expect a single note.
            EXPECT_EQ(events.notes.size(), 1) << events.notes.join(QStringLiteral("; ")).toStdString();
            // value(0) gives an empty string when there is no note, so after a failed count above
            // this line fails too instead of reading past the list.
            EXPECT_TRUE(events.notes.value(0).contains(QString::fromUtf8(c.note))) << events.notes.value(0).toStdString();
        }
    }
}

// An event with more occurrences in the window than are kept keeps the soonest, whichever of its
// rules, dates and periods gives them: nothing before `cappedFrom` (the last one kept) is missing.
TEST(IcsEventReader, ACappedEventKeepsItsSoonestOccurrences) {
    // 20,000 added dates a minute apart over the window's first two weeks, in no order.
    QByteArray manyDates = "BEGIN:VEVENT\r\nUID:many\r\nSUMMARY:Dose\r\nDTSTART:20260220T000000Z\r\nDURATION:PT5M\r\n";
    // 7919 has no factor in common with 20,000, so the remainders run through 0 to 19999 once
    // each, in a scattered order: 0, 7919, 15838, 3757 and so on. No minute is given twice and the
    // soonest ones are spread over the text, so a reader that stopped after the first dates it met
    // would keep the wrong ones.
    for (int i = 0; i < 20000; ++i) {
        const int minute = int((qint64(i) * 7919) % 20000);
        // Written as one RDATE line a date, in UTC. The last minute, 19999, is 14 March 21:19,
        // still inside the window, so the added dates all compete for the kept places; the event's
        // own start on 20 February is before the window and takes none.
        manyDates += "RDATE:" + utcAt(2026, 3, 1, 0, 0).adding(minute * 60.0).toQDateTime().toUTC()
                                    .toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1() + "\r\n";
    }
    manyDates += "END:VEVENT\r\n";
    // What has to be kept of the shuffled dates: the lowest minutes, wherever in the text they
    // stand.
    QStringList firstMinutes;
    // Sixteen is the number of occurrences an event keeps here, and the written-out rows below
    // hold sixteen as well. A change of the reader's limit means changing them together.
    for (int m = 0; m < 16; ++m) {
        // Padded to two digits to match "HH:mm": minute 7 gives "01 00:07".
        firstMinutes.append(QStringLiteral("01 00:%1").arg(m, 2, 10, QLatin1Char('0')));
    }
    // The events here have more occurrences in the window than are kept, which the checks below
    // need, since they expect the result to be capped in each row.
    struct Case {
        const char* what;
        QByteArray body;
        QStringList kept;  // the starts kept, "dd HH:mm" in UTC; the last is `cappedFrom`
    };
    // The kept places are shared by all sources of an event. In the first row the rule alone would
    // reach 02 21:00 with its sixteenth start; the dose at 11:00 takes one place, so the list ends
    // at 02 18:00. In the last row the period of 2 March stands on a later line than those of 12
    // and 13 March and must still come third. The two rules begin in January, and their starts
    // before the window use up no place.
    const Case cases[] = {
        {"a reminder every 3 hours and an added dose at 11:00",
         "BEGIN:VEVENT\r\nUID:med\r\nSUMMARY:Pill\r\nDTSTART:20260301T000000Z\r\nDURATION:PT5M\r\n"
         "RRULE:FREQ=HOURLY;INTERVAL=3\r\nRDATE:20260301T110000Z\r\nEND:VEVENT\r\n",
         {"01 00:00", "01 03:00", "01 06:00", "01 09:00", "01 11:00", "01 12:00", "01 15:00", "01 18:00", "01 21:00",
          "02 00:00", "02 03:00", "02 06:00", "02 09:00", "02 12:00", "02 15:00", "02 18:00"}},
        {"20,000 added dates in no order", manyDates, firstMinutes},
        {"two rules (Cyrus, Fastmail)",
         "BEGIN:VEVENT\r\nUID:two\r\nSUMMARY:Feed\r\nDTSTART:20260101T090000Z\r\nDURATION:PT15M\r\n"
         "RRULE:FREQ=DAILY;BYHOUR=9\r\nRRULE:FREQ=DAILY;BYHOUR=17\r\nEND:VEVENT\r\n",
         {"01 09:00", "01 17:00", "02 09:00", "02 17:00", "03 09:00", "03 17:00", "04 09:00", "04 17:00", "05 09:00",
          "05 17:00", "06 09:00", "06 17:00", "07 09:00", "07 17:00", "08 09:00", "08 17:00"}},
        {"added periods after a daily rule (Radicale)",
         "BEGIN:VEVENT\r\nUID:per\r\nSUMMARY:Slot\r\nDTSTART:20260301T100000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\n"
         "RDATE;VALUE=PERIOD:20260312T150000Z/PT1H,20260313T150000Z/PT1H\r\n"
         "RDATE;VALUE=PERIOD:20260302T150000Z/20260302T170000Z\r\nEND:VEVENT\r\n",
         {"01 10:00", "02 10:00", "02 15:00", "03 10:00", "04 10:00", "05 10:00", "06 10:00", "07 10:00", "08 10:00",
          "09 10:00", "10 10:00", "11 10:00", "12 10:00", "12 15:00", "13 10:00", "13 15:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user's zone is UTC here, so the times in the bodies and in the kept lists can be
        // compared as they are written.
        IcsEventReader reader({readerWindowStart, readerWindowEnd, QStringLiteral("UTC"), QString()});
        const IcsFileEvents events = reader.read(vcalendar(c.body));
        ASSERT_TRUE(events.ok) << events.error.toStdString();
        // However many dates it lists, a component gives one result. Stopping on another count
        // also keeps front() below from being called on an empty list.
        ASSERT_EQ(events.events.size(), 1u);
        const IcsEventResult& event = events.events.front();
        QStringList kept;
        // Not sorted first, unlike in listed(): the occurrences must already come from the reader
        // in time order, and sorting here would hide it if they did not.
        for (const CalendarOccurrence& o : event.occurrences) {
            kept.append(o.start->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")));
        }
        EXPECT_EQ(kept.join(QStringLiteral(", ")).toStdString(), c.kept.join(QStringLiteral(", ")).toStdString());
        EXPECT_TRUE(event.capped);
        // `cappedFrom` is a plain number of seconds, wrapped in a Date to be shown like the
        // starts. It is the start of the last occurrence kept, not of the first one dropped: 02
        // 18:00 in the first row, not 02 21:00.
        EXPECT_EQ(Date{event.cappedFrom}.toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")), c.kept.back());
        // With a single event in the file, the file's own limit has to be that event's, to the
        // second.
        EXPECT_EQ(events.cappedFrom, event.cappedFrom);
    }
    // A period's own end comes with it.
    IcsEventReader reader({readerWindowStart, readerWindowEnd, QStringLiteral("UTC"), QString()});
    // Index 3 is the row with the added periods, so a row put in before it has to move this number
    // along.
    const IcsFileEvents periods = reader.read(vcalendar(cases[3].body));
    ASSERT_FALSE(periods.events.empty());
    // Stops before the third occurrence is read from a list that may be shorter.
    ASSERT_GE(periods.events.front().occurrences.size(), 3u);
    // The third one kept is the period of 2 March, 15:00 to 17:00. Its two hours come from the
    // period itself; the event's DURATION of one hour would give 16:00.
    EXPECT_EQ(periods.events.front().occurrences[2].end->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")),
              QStringLiteral("02 17:00"));
}

// A TZID a file gives no VTIMEZONE for: the IANA zone a vendor-prefixed name ends in, or a Windows
// name maps to; nothing for a name that needs no reading or one that names no zone.
TEST(IcsEventReader, ZoneNamesWithoutAVtimezone) {
    // The zone is found at the end of the name, and its length varies: America/New_York has two
    // parts, America/Argentina/Buenos_Aires three. Taking a fixed number of parts would fail one
    // or the other. A last part alone is not enough, as "/Stockholm" shows, and a path that ends
    // in no known zone gives nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"/mozilla.org/20050126_1/America/New_York", "America/New_York"},
        {"/softwarestudio.org/Olson_20011030_5/Pacific/Auckland", "Pacific/Auckland"},
        {"/freeassociation.sourceforge.net/Tzfile/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"/Europe/Stockholm", "Europe/Stockholm"},
        {"Pacific Standard Time", "America/Los_Angeles"},
        {"W. Europe Standard Time", "Europe/Berlin"},
        {"Europe/Berlin", ""},
        {"FOO", ""},
        {"/mozilla.org/20050126_1/Nowhere/Land", ""},
        {"/Stockholm", ""},
    };
    for (const auto& [name, zone] : cases) {
        SCOPED_TRACE(name);
        // "No zone" becomes empty text, so names with and without a reading go through the same
        // comparison, and a failure prints what was found.
        EXPECT_EQ(ianaZoneForName(QString::fromUtf8(name)).value_or(QString()).toStdString(), std::string(zone));
    }
}

// Files in the shapes Thunderbird, Nextcloud, Outlook and Google Calendar write (their zones, X-
// properties, UNTIL in UTC, EXDATE lists, moved and cancelled instances, SEQUENCE), read for a user
// east and a user west of them.
TEST(IcsEventReader, ReadsWhatCalendarAppsWrite) {
    // Like the rows of the first test, but the text comes from a file, so a row holds its name
    // instead of a body.
    struct Case {
        // The name below calendar/exporters in the test fixtures. One file can serve several rows
        // with different zones.
        const char* file;
        const char* zone;
        QStringList expected;
    };
    // The UTC times show whether the wall time holds over a clock change. The first and last
    // "Review" are both at 20:00 in New York, 01:00 UTC on the 3rd but 00:00 UTC on the 10th,
    // since the clocks went forward on the 8th. Outlook's file is read in two zones to separate
    // the kinds: "Daily check-in" stays at 08:30 in both lists, while the all-day "Offsite" begins
    // at 02 05:00 for New York and 01 15:00 for Tokyo.
    const Case cases[] = {
        // The last start is UNTIL itself, nine hours east of UTC; one day left out, one moved.
        {"thunderbird.ics", "Europe/Berlin",
         {"Stand-up 02 00:00 02 00:15", "Stand-up 03 00:00 03 00:15", "Stand-up 04 00:00 04 00:15",
          "Stand-up (late) 06 02:30 06 02:45", "Stand-up 07 00:00 07 00:15", "Stand-up 08 00:00 08 00:15"}},
        // West of UTC, the last start (UNTIL) after the zone's clock change; EXDATE and RDATE one a line.
        {"nextcloud.ics", "America/New_York",
         {"Review 03 01:00 03 01:30", "Review 07 18:00 07 18:30", "Review 08 17:00 08 17:30", "Review 10 00:00 10 00:30"}},
        // An all-day instance named by a time in Outlook's zone, read in another; two EXDATEs on one line.
        {"outlook.ics", "America/New_York",
         {"Offsite 02 05:00 03 05:00 all-day", "Daily check-in 02 08:30 02 09:00", "Offsite 03 05:00 04 05:00 all-day",
          "Daily check-in 04 08:30 04 09:00", "Offsite 05 05:00 06 05:00 all-day", "Offsite 06 05:00 07 05:00 all-day",
          "Daily check-in 06 08:30 06 09:00", "Offsite (moved) 10 04:00 11 04:00 all-day"}},
        {"outlook.ics", "Asia/Tokyo",
         {"Offsite 01 15:00 02 15:00 all-day", "Daily check-in 02 08:30 02 09:00", "Offsite 02 15:00 03 15:00 all-day",
          "Daily check-in 04 08:30 04 09:00", "Offsite 04 15:00 05 15:00 all-day", "Offsite 05 15:00 06 15:00 all-day",
          "Daily check-in 06 08:30 06 09:00", "Offsite (moved) 09 15:00 10 15:00 all-day"}},
        // A moved instance, a cancelled one, a yearly all-day event and a weekly rule ending in UTC.
        {"google.ics", "Europe/Berlin",
         {"Triage 02 16:00 02 16:30", "Triage 03 16:00 03 16:30", "Triage (moved) 04 17:00 04 17:30",
          "Birthday 05 23:00 06 23:00 all-day", "Triage 06 16:00 06 16:30", "1:1 12 14:00 12 15:00"}},
    };
    for (const Case& c : cases) {
        // The zone belongs in the trace because outlook.ics has two rows that the file name alone
        // would not tell apart.
        SCOPED_TRACE(std::string(c.file) + " in " + c.zone);
        QFile file(testsupport::fixturePath(QStringLiteral("calendar/exporters/") + QString::fromUtf8(c.file)));
        // A missing fixture stops the test here, so it is not mistaken for a calendar without
        // events.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        IcsEventReader reader({readerWindowStart, readerWindowEnd, QString::fromUtf8(c.zone), QString()});
        // The file's bytes go in as they are, without vcalendar(), since a fixture is a whole
        // calendar with its own frame and line ends.
        const IcsFileEvents events = reader.read(file.readAll());
        ASSERT_TRUE(events.ok) << events.error.toStdString();
        // These files are ordinary output of common apps, so a note about one of them would be
        // noise for the user's log.
        EXPECT_TRUE(events.notes.isEmpty()) << events.notes.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(listed(events).join(QStringLiteral("; ")).toStdString(), c.expected.join(QStringLiteral("; ")).toStdString());
    }
}

// A capped event's kept text, read alone, gives what the file gave it: the series as it stands
// (not an earlier revision) and a part changed from one instance on, each the text's first event.
TEST(IcsEventReader, AKeptTextReadsAsItsFileDid) {
    // Berlin is an hour ahead of UTC on these days, so the current series starts at 01 23:00 UTC.
    // It leaves out its second start (00:10 local) and has its third (00:20) moved by five
    // minutes. From noon local time the last event takes over, three minutes later than the series
    // and twice as long. The event with SEQUENCE 1 has another rhythm and title, so any trace of
    // it in a result would show.
    const QByteArray text = vcalendar(
        "BEGIN:VEVENT\r\nUID:tick\r\nSEQUENCE:1\r\nSUMMARY:Old tick\r\nDTSTART:20260301T000000Z\r\nDURATION:PT1M\r\n"
        "RRULE:FREQ=MINUTELY;INTERVAL=5\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:tick\r\nSEQUENCE:3\r\nSUMMARY:Tick\r\nDTSTART;TZID=Europe/Berlin:20260302T000000\r\n"
        "DURATION:PT1M\r\nRRULE:FREQ=MINUTELY;INTERVAL=10\r\nEXDATE;TZID=Europe/Berlin:20260302T001000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:tick\r\nSEQUENCE:3\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260302T002000\r\n"
        "SUMMARY:Tick moved\r\nDTSTART;TZID=Europe/Berlin:20260302T002500\r\nDURATION:PT1M\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:tick\r\nSEQUENCE:3\r\nRECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20260302T120000\r\n"
        "SUMMARY:Tock\r\nDTSTART;TZID=Europe/Berlin:20260302T120300\r\nDURATION:PT2M\r\nEND:VEVENT\r\n"
        // The kept texts take no more than their file: room for both.
        "BEGIN:VEVENT\r\nUID:other\r\nSUMMARY:Other\r\nDTSTART:20250101T000000Z\r\nDESCRIPTION:" +
        QByteArray(2000, 'x') + "\r\nEND:VEVENT\r\n");
    // Used for the file and then for the kept texts, so both readings have the same window and
    // zone and their occurrences can be compared directly.
    IcsEventReader reader({readerWindowStart, readerWindowEnd, QStringLiteral("UTC"), QString()});
    const IcsFileEvents events = reader.read(text);
    // "Other" gives no result, as its one occurrence is in 2025, outside the window. Stopping here
    // also keeps the fixed indexes further down within the list.
    ASSERT_EQ(events.events.size(), 3u);  // the series, its moved instance, the part from noon on
    int capped = 0;
    for (const IcsEventResult& event : events.events) {
        // The moved instance has a single occurrence and is not cut short, so it has no part in
        // this comparison.
        if (!event.capped) {
            continue;
        }
        ++capped;
        // The title tells the series from the part that begins at noon, as both carry the same
        // UID.
        SCOPED_TRACE(event.occurrences.front().title.toStdString());
        // Needs a check of its own: if the old revision were kept beside the new one, its lower
        // SEQUENCE would lose again on reading, and the occurrences compared below would still
        // agree.
        EXPECT_FALSE(event.source.contains("Old tick"));
        // Read without vcalendar() around it, so the kept text has to be a calendar in itself,
        // including what is needed to read its zone.
        const IcsFileEvents alone = reader.read(event.source);
        ASSERT_FALSE(alone.events.empty());
        EXPECT_EQ(alone.events.front().index, 0);
        // Compares the occurrences themselves, not only their starts. A kept text that had lost
        // the EXDATE would bring back 00:10 local and differ here, as would one that had lost the
        // change of title or length.
        EXPECT_EQ(alone.events.front().occurrences, event.occurrences);
    }
    // Makes sure the loop compared something: with no event marked as capped, its checks would be
    // skipped and pass unnoticed.
    EXPECT_EQ(capped, 2);
    EXPECT_EQ(events.events[2].occurrences.front().title, QStringLiteral("Tock"));
    // The second start of the part from noon on: the rule's 12:10 local plus the three minutes the
    // change adds is 12:13, which is 11:13 UTC.
    EXPECT_EQ(events.events[2].occurrences[1].start->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")),
              QStringLiteral("02 11:13"));
}

// What the reader cannot use reaches the app's log through the reader program: one line for the
// file and reason however many events share it, not again while the file is unchanged, again once
// it changes.
TEST(IcsEventReader, WhatTheReaderCannotUseIsLoggedOnceAFileChange) {
    // The folder and the file in it are removed when this goes out of scope, so it has to outlive
    // the store's reads below.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/invitations.ics");
    // Writes `events` events that share one fault, a rule with both UNTIL and COUNT. Titles and
    // COUNT values differ from event to event (3, 4, 5 and on), so a log that told notes apart by
    // their full text would print a line for each.
    const auto write = [&](int events) {
        QByteArray body;
        for (int i = 0; i < events; ++i) {
            body += "BEGIN:VEVENT\r\nUID:both-" + QByteArray::number(i) + "\r\nSUMMARY:Both " + QByteArray::number(i) +
                    "\r\nDTSTART:20260303T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;UNTIL=20260310T090000Z;COUNT=" +
                    QByteArray::number(3 + i) + "\r\nEND:VEVENT\r\n";
        }
        QFile file(path);
        // Inside the lambda a failed ASSERT returns from the lambda only, and the test itself goes
        // on. Truncate makes a second call replace the file instead of leaving old text in it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed, and its buffer written out, when `file` is destroyed at the end of
        // the lambda, before the store looks at the folder.
        file.write(vcalendar(body));
    };
    CalendarReaderChild::Options program;
    // The real reader program from this build, so the notes have to travel from its process to the
    // app's log, not just out of a function call.
    program.program = QStringLiteral(KESTREVANE_CALENDAR_READER);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves a very large range of addresses for its own use, which a limit on
    // address space would count against the program.
    program.addressSpaceBytes = 0;
#endif
    // The lambdas give a fixed language and zone in place of the machine's. One store serves the
    // three reads below, since what it has already logged is remembered between them.
    CalendarFolderStore store({[] { return QStringLiteral("en_US"); }, [] { return QStringLiteral("UTC"); }, QString(),
                               program});
    const Date at = utcAt(2026, 3, 2, 10);
    // Has to exist before the first read, as it is the log lines of that read that are counted.
    testsupport::LogCapture log;
    // Counts over the whole capture, so the numbers below are totals and not lines since the last
    // read. With the path in the search text, lines about something else do not count.
    const auto logged = [&] { return log.count(path + QStringLiteral(": the RRULE")); };
    write(40);
    store.occurrences(dir.path(), at, CalendarFolderStore::windowEnd(at, "UTC"), nullptr);
    // If the first line is missing the later totals mean nothing, so the test ends here and prints
    // what was logged.
    ASSERT_EQ(logged(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    // Forty events share the reason: one is named in the line and the other 39 are counted.
    EXPECT_EQ(log.count(QStringLiteral("it gives both UNTIL and COUNT) (39 more)")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    // A minute later, with the window moved along and the file untouched. The total must stay at
    // one, so the note is tied to the file's content and not to the time of the read.
    store.occurrences(dir.path(), at.adding(60), CalendarFolderStore::windowEnd(at.adding(60), "UTC"), nullptr);
    EXPECT_EQ(logged(), 1);
    // One event more changes the file's length as well as its text, so the change does not rest on
    // the time stamp alone.
    write(41);
    store.occurrences(dir.path(), at.adding(120), CalendarFolderStore::windowEnd(at.adding(120), "UTC"), nullptr);
    // One line more than before, not 41: the changed file is reported anew but still as a whole.
    EXPECT_EQ(logged(), 2);
}
