#include "calendar/CalendarFolderStore.h"
#include "calendar/CalendarPanelRules.h"
#include "calendar/IcsEventReader.h"
#include "calendar/CalendarReaderChild.h"
#include "calendar/CalendarReaderProtocol.h"
#include "calendar/StandInReader.h"

#include "core/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrevane;

namespace {

Date utc(int y, int mo, int d, int h, int mi = 0) {
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

// Monday 2 March 2026, 10:00 UTC (11:00 in Berlin).
const Date now = utc(2026, 3, 2, 10);

// The calendar reader as built beside the tests.
CalendarReaderChild::Options builtReader() {
    CalendarReaderChild::Options reader;
    reader.program = QStringLiteral(KESTREVANE_CALENDAR_READER);
#if defined(__SANITIZE_ADDRESS__)
    reader.addressSpaceBytes = 0;
#endif
    return reader;
}

CalendarFolderStore::Environment berlin() {
    return {[] { return QStringLiteral("en_US"); }, [] { return QStringLiteral("Europe/Berlin"); },
            QStringLiteral("me@example.org"), builtReader()};
}

// The fixture folder copied into a temporary one, with what cannot live in the repository beside
// it: a symbolic link to a good file, a file over the size bound and a calendar nested too deep.
struct FixtureFolder {
    QTemporaryDir dir;
    QString path;
    FixtureFolder() {
        path = dir.path() + QStringLiteral("/calendars");
        copy(testsupport::fixturePath(QStringLiteral("calendar/folder")), path);
        const QString linkTarget = path + QStringLiteral("/work/team.ics");
        EXPECT_EQ(::symlink(QFile::encodeName(linkTarget).constData(),
                            QFile::encodeName(path + QStringLiteral("/linked.ics")).constData()), 0);
        QFile big(path + QStringLiteral("/big.ics"));
        EXPECT_TRUE(big.open(QIODevice::WriteOnly));
        QByteArray event = QByteArrayLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Too big\r\n"
                                             "DTSTART:20260302T120000Z\r\nEND:VEVENT\r\n");
        big.write(event + QByteArray(CalendarFolderStore::maxFileBytes, 'X') + QByteArrayLiteral("\r\nEND:VCALENDAR\r\n"));
        big.close();
        QDir().mkpath(path + QStringLiteral("/a/b/c"));
        QFile::copy(path + QStringLiteral("/work/meetings.ics"), path + QStringLiteral("/a/b/c/deep.ics"));
    }
    static void copy(const QString& from, const QString& to) {
        QDir().mkpath(to);
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry.isDir()) {
                copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
            } else {
                QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
            }
        }
    }
};

QStringList describe(const std::vector<CalendarOccurrence>& occurrences) {
    QStringList out;
    for (const CalendarOccurrence& o : occurrences) {
        out.append(QStringLiteral("%1 %2 %3%4")
                       .arg(o.title, o.start ? o.start->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")) : "-",
                            o.end ? o.end->toQDateTime().toUTC().toString(QStringLiteral("dd HH:mm")) : "-",
                            o.isAllDay ? QStringLiteral(" all-day") : QString()));
    }
    out.sort();
    return out;
}

} // namespace

TEST(CalendarFolderStore, ReadsTheWeekOfTheFixtureFolderAndSkipsWhatItMayNotRead) {
    FixtureFolder fixture;
    CalendarFolderStore store(berlin());
    QStringList watched;
    const auto found = store.occurrences(fixture.path, now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), &watched);
    // Left out: the cancelled and the declined meeting, last week's event, the broken and the
    // plain-text file, the link, the file over the size bound and the calendar four levels deep.
    EXPECT_EQ(describe(found), (QStringList{
                                   "Conference trip 06 07:00 08 17:00",   // multi-day, TZID Europe/Berlin
                                   "Deep work 02 09:00 02 11:00",         // already running
                                   "Holiday 04 23:00 05 23:00 all-day",   // all-day: local midnights
                                   "New York call 04 14:00 04 14:45",     // TZID America/New_York, DURATION
                                   "Reminder call 02 13:00 -",            // no end
                                   "Standup 03 08:30 03 09:00",           // weekly since 2025, Berlin time
                               }));
    EXPECT_TRUE(watched.contains(fixture.path + QStringLiteral("/work")));
    EXPECT_TRUE(watched.contains(fixture.path + QStringLiteral("/work/team.ics")));
    EXPECT_FALSE(watched.contains(fixture.path + QStringLiteral("/linked.ics")));
}

TEST(CalendarFolderStore, PublishesTheFirstThreeShortEventsWithTheirLabels) {
    FixtureFolder fixture;
    CalendarFolderStore store(berlin());
    const CalendarReadOutcome outcome = store.read({fixture.path, now, nullptr});
    const auto* snapshot = std::get_if<CalendarSnapshot>(&outcome.value);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_TRUE(snapshot->authorized);
    EXPECT_EQ(snapshot->authorization, CalendarAuthorization::authorized);
    // A few more than the panel shows, so that an event that ends before the next read leaves its
    // place to the next one.
    EXPECT_EQ(snapshot->events.size(), 6u);
    const auto labels = [](const std::vector<CalendarSnapshot::Event>& events) {
        QStringList out;
        for (const auto& event : events) {
            out.append(event.title + QLatin1Char('|') + event.location + QLatin1Char('|') +
                       QString(event.timeLabel).replace(QChar(0x202F), QLatin1Char(' ')) + QLatin1Char('|') +
                       QString::number(event.hue));
        }
        return out;
    };
    EXPECT_EQ(labels(CalendarPanelRules::upcomingEvents(*snapshot, now)),
              (QStringList{"Deep work|Room 4|Now|0", "Reminder call||2:00 PM|1", "Standup||Tue|2"}));
    EXPECT_EQ(labels(CalendarPanelRules::upcomingEvents(*snapshot, utc(2026, 3, 2, 11, 5))),
              (QStringList{"Reminder call||2:00 PM|1", "Standup||Tue|2", "New York call||Wed|0"}));
}

TEST(CalendarFolderStore, AccessStatesFollowTheGrant) {
    FixtureFolder fixture;
    CalendarFolderStore store(berlin());
    const QString link = fixture.dir.path() + QStringLiteral("/link-to-folder");
    ASSERT_EQ(::symlink(QFile::encodeName(fixture.path).constData(), QFile::encodeName(link).constData()), 0);
    struct Case {
        std::optional<QString> folder;
        CalendarAuthorization expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, CalendarAuthorization::notDetermined},
        {fixture.path, CalendarAuthorization::authorized},
        {fixture.path + QStringLiteral("/missing"), CalendarAuthorization::denied},
        {fixture.path + QStringLiteral("/work/team.ics"), CalendarAuthorization::denied},  // a file
        {link, CalendarAuthorization::denied},                                              // a link
        {QStringLiteral("relative/folder"), CalendarAuthorization::denied},
    };
    for (const Case& c : cases) {
        const auto outcome = store.read({c.folder, now, nullptr});
        const auto& snapshot = std::get<CalendarSnapshot>(outcome.value);
        EXPECT_EQ(snapshot.authorization, c.expected) << c.folder.value_or("none").toStdString();
        EXPECT_EQ(snapshot.authorized, c.expected == CalendarAuthorization::authorized);
        if (c.expected != CalendarAuthorization::authorized) {
            EXPECT_TRUE(snapshot.events.empty());
        }
    }
}

TEST(IcsEventReader, RecurrencesAreBoundedByTheWindow) {
    IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("UTC"), QString()});
    const auto read = [&](const char* body) {
        return reader.read(QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n") + body + "END:VCALENDAR\r\n");
    };
    // A rule that never ends, every second since 1990: at most a few occurrences, quickly.
    const auto secondly = read("BEGIN:VEVENT\r\nSUMMARY:Tick\r\nDTSTART:19900101T000000Z\r\nDURATION:PT1S\r\n"
                               "RRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(secondly.ok);
    ASSERT_FALSE(secondly.occurrences().empty());
    EXPECT_LE(secondly.occurrences().size(), static_cast<std::size_t>(IcsEventReader::maxOccurrencesPerEvent));
    EXPECT_GE(*secondly.occurrences().front().start, now.adding(-1));
    // A COUNT rule with parts can't jump ahead; the event's budget bounds it, and says what it cut.
    const auto counted = read("BEGIN:VEVENT\r\nSUMMARY:Tock\r\nDTSTART:19900101T000000Z\r\nDURATION:PT1S\r\n"
                              "RRULE:FREQ=SECONDLY;BYSECOND=0,30;COUNT=2000000000\r\nEND:VEVENT\r\n");
    EXPECT_TRUE(counted.ok);
    EXPECT_TRUE(counted.occurrences().empty());
    EXPECT_FALSE(counted.complete);
    ASSERT_EQ(counted.notes.size(), 1);
    EXPECT_TRUE(counted.notes.front().contains(QStringLiteral("\"Tock\"")));
    // A moved instance replaces the one it moves; a daily rule with an EXDATE skips that day.
    const auto moved = read("BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Daily\r\nDTSTART:20260301T120000Z\r\nDURATION:PT1H\r\n"
                            "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20260303T120000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Daily moved\r\nRECURRENCE-ID:20260304T120000Z\r\n"
                            "DTSTART:20260304T150000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n");
    EXPECT_EQ(describe(moved.occurrences()),
              (QStringList{"Daily 02 12:00 02 13:00", "Daily 05 12:00 05 13:00", "Daily moved 04 15:00 04 16:00"}));
    // Not calendar files.
    EXPECT_FALSE(reader.read("garbage").ok);
    EXPECT_FALSE(reader.read(QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n\0\r\nEND:VCALENDAR\r\n", 40)).ok);
}

namespace {

QByteArray calendarText(const QByteArray& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// One ten-minute event from `start` (its whole DTSTART line) repeating by `recurrence`.
IcsFileEvents readRecurring(IcsEventReader& reader, const char* start, const QByteArray& recurrence) {
    return reader.read(calendarText(QByteArray("BEGIN:VEVENT\r\nSUMMARY:R\r\n") + start +
                                    "\r\nDURATION:PT10M\r\nRRULE:" + recurrence + "\r\nEND:VEVENT\r\n"));
}

// A zone of the file's own whose one observance recurs by `rule`, under a name ICU does not know,
// and one event at 09:00 in it.
QByteArray invitation(const char* rule, const char* offset = "+0100") {
    return calendarText(QByteArray("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\n"
                                   "DTSTART:20000101T000000\r\nTZOFFSETFROM:") + offset + "\r\nTZOFFSETTO:" + offset +
                        "\r\n" + rule + "END:STANDARD\r\nEND:VTIMEZONE\r\n"
                        "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20260101T000000Z\r\n"
                        "DTSTART;TZID=Z:20260303T090000\r\nDTEND;TZID=Z:20260303T100000\r\n"
                        "SUMMARY:Invitation\r\nEND:VEVENT\r\n");
}

} // namespace

// A zone that libical would expand without end (observances finer than yearly) or that gives an
// impossible offset is read as an unknown zone: the event is at 09:00 local time (UTC here). A
// sane zone of the file's own is still used.
TEST(IcsEventReader, ZonesThatExpandWithoutBoundAreReadAsLocalTime) {
    struct Case {
        const char* what;
        QByteArray text;
        const char* expected;
        bool noted;
    };
    const Case cases[] = {
        {"minutely", invitation("RRULE:FREQ=MINUTELY\r\n"), "Invitation 03 09:00 03 10:00", true},
        {"hourly", invitation("RRULE:FREQ=HOURLY\r\n"), "Invitation 03 09:00 03 10:00", true},
        {"secondly", invitation("RRULE:FREQ=SECONDLY\r\n"), "Invitation 03 09:00 03 10:00", true},
        {"yearly, every minute of the year", invitation("RRULE:FREQ=YEARLY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11;"
                                                        "BYMINUTE=0,5,10,15,20,25,30,35,40,45,50,55\r\n"),
         "Invitation 03 09:00 03 10:00", true},
        {"offset beyond 18 hours", invitation("RRULE:FREQ=YEARLY\r\n", "+2300"), "Invitation 03 09:00 03 10:00", true},
        {"a sane zone is used", invitation("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"),
         "Invitation 03 08:00 03 09:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("UTC"), QString()});
        const IcsFileEvents events = reader.read(c.text);
        ASSERT_TRUE(events.ok);
        EXPECT_EQ(describe(events.occurrences()), QStringList{QString::fromUtf8(c.expected)});
        EXPECT_EQ(events.notes.size(), c.noted ? 1 : 0);
    }
}

// Rules libical would search for centuries (parts that never meet, instances too far apart for a
// rule finer than a day) and rules whose INTERVAL libical would wrap round are read as unknown: the
// event keeps its first occurrence and the file says why, once. Rules that do meet are expanded.
TEST(IcsEventReader, RulesLibicalCannotExpandAreReadAsUnknown) {
    struct Case {
        const char* rule;
        bool refused;
    };
    const Case cases[] = {
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", true},
        {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", true},
        {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=2", true},
        {"FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31", true},
        {"FREQ=MONTHLY;BYMONTH=4,6,9,11;BYMONTHDAY=31,-31", true},
        {"FREQ=WEEKLY;BYMONTH=2;BYMONTHDAY=30", true},
        {"FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30", true},
        {"FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30", true},
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=-30", true},
        {"FREQ=YEARLY;BYYEARDAY=367", true},
        {"FREQ=YEARLY;BYYEARDAY=366;BYMONTH=1", true},
        {"FREQ=DAILY;BYYEARDAY=1;BYMONTHDAY=2", true},
        {"FREQ=MONTHLY;BYDAY=6MO", true},
        {"FREQ=MONTHLY;BYMONTH=3;BYDAY=-6FR", true},
        {"FREQ=YEARLY;BYWEEKNO=1;BYMONTH=6", true},
        {"FREQ=YEARLY;BYMONTHDAY=30", true},                 // libical keeps to the start's month, February
        {"FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=30", true},    // February every year
        {"FREQ=DAILY;INTERVAL=7;BYDAY=MO", true},            // from a Tuesday
        {"FREQ=SECONDLY;BYMONTH=1", true},                   // months of seconds between instances
        {"FREQ=MINUTELY;BYMONTH=1", true},
        {"FREQ=DAILY;INTERVAL=65537", true},                 // would wrap round to every day
        {"FREQ=DAILY;INTERVAL=32768", true},
        {"FREQ=DAILY;INTE\r\n RVAL=99999", true},            // folded
        {"FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=32", true},  // no month holds 32 days
        {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6,-6", true},       // nor six Mondays
        {"FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=3", true},
        {"FREQ=DAILY;BYSETPOS=2", true},
        {"FREQ=MONTHLY;INTERVAL=2;BYMONTH=3", true},         // from February: even months only
        {"FREQ=MONTHLY;INTERVAL=4;BYMONTH=1,5,7", true},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", false},
        {"FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=31", false},
        {"FREQ=MONTHLY;INTERVAL=2;BYMONTH=4,5", false},
        {"FREQ=DAILY;INTERVAL=32767", false},
        {"FREQ=MONTHLY;BYMONTHDAY=31", false},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", false},
        {"FREQ=MONTHLY;BYDAY=5FR", false},
        {"FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", false},
        {"FREQ=YEARLY;BYYEARDAY=366", false},
        {"FREQ=YEARLY;BYDAY=53MO", false},
        {"FREQ=MINUTELY;INTERVAL=15;BYHOUR=9", false},
        {"FREQ=HOURLY;BYDAY=MO", false},
        {"FREQ=WEEKLY;BYDAY=MO,WE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // From Tuesday 3 February 2026, and once more inside the window.
        IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("UTC"), QString()});
        const IcsFileEvents events =
            reader.read(calendarText(QByteArray("BEGIN:VEVENT\r\nSUMMARY:Rule\r\nDTSTART:20260203T090000Z\r\n"
                                                "DURATION:PT1H\r\nRRULE:") + c.rule + "\r\nEND:VEVENT\r\n"
                                     "BEGIN:VEVENT\r\nSUMMARY:Late\r\nDTSTART:20260303T090000Z\r\n"
                                     "DURATION:PT1H\r\nRRULE:" + c.rule + "\r\nEND:VEVENT\r\n"));
        ASSERT_TRUE(events.ok);
        EXPECT_TRUE(events.complete);
        if (c.refused) {
            // Each file says it once a rule; the late event keeps its first occurrence.
            ASSERT_FALSE(events.notes.empty());
            EXPECT_TRUE(events.notes.front().contains(QStringLiteral("not read")));
            EXPECT_EQ(describe(events.occurrences()), QStringList{QStringLiteral("Late 03 09:00 03 10:00")});
        } else {
            EXPECT_TRUE(events.notes.isEmpty()) << events.notes.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// A read that is no longer wanted stops inside the file, not only between files.
TEST(IcsEventReader, CancelledReadStopsInsideTheFile) {
    std::atomic<bool> cancelled{true};
    IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("UTC"), QString(), &cancelled});
    const IcsFileEvents events = reader.read(invitation("RRULE:FREQ=YEARLY\r\n"));
    EXPECT_TRUE(events.occurrences().empty());
    EXPECT_FALSE(events.complete);
}

// Each event has its own budget of steps: many long-lived series that each recur this week are
// all shown, and a hostile event before them takes nothing from them.
TEST(IcsEventReader, EveryLongLivedSeriesKeepsItsOccurrences) {
    for (int series : {10, 25, 60}) {
        SCOPED_TRACE(series);
        QByteArray body = "BEGIN:VEVENT\r\nSUMMARY:Hostile\r\nDTSTART:19900101T000000Z\r\nDURATION:PT1S\r\n"
                          "RRULE:FREQ=SECONDLY;BYSECOND=0,30;COUNT=2000000000\r\nEND:VEVENT\r\n";
        for (int i = 0; i < series; ++i) {
            body += "BEGIN:VEVENT\r\nUID:s" + QByteArray::number(i) + "\r\nSUMMARY:Series " + QByteArray::number(i) +
                    "\r\nDTSTART:20150105T" + QByteArray::number(100000 + i * 100).mid(0, 6) +
                    "Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY;COUNT=5000\r\nEND:VEVENT\r\n";
        }
        IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("UTC"), QString()});
        const IcsFileEvents events = reader.read(calendarText(body));
        QSet<QString> titles;
        for (const CalendarOccurrence& o : events.occurrences()) {
            titles.insert(o.title);
        }
        EXPECT_EQ(titles.size(), series);
        EXPECT_FALSE(titles.contains(QStringLiteral("Hostile")));
        EXPECT_EQ(events.notes.size(), 1);  // the hostile event's, once
    }
}

// A counted rule with a plain beat starts at the window with what is left of its count: it lists
// what the same rule walked from its start lists (a part that holds every hour keeps it from
// jumping), its last counted occurrence included.
TEST(IcsEventReader, ACountedRuleJumpsWithWhatIsLeftOfItsCount) {
    QByteArray everyHour = ";BYHOUR=0";
    for (int h = 1; h < 24; ++h) {
        everyHour += "," + QByteArray::number(h);
    }
    const char* rules[] = {"FREQ=SECONDLY;INTERVAL=7;COUNT=1290", "FREQ=SECONDLY;INTERVAL=7;COUNT=1400",
                           "FREQ=MINUTELY;INTERVAL=3;COUNT=52", "FREQ=MINUTELY;INTERVAL=3;COUNT=45"};
    const char* starts[] = {"DTSTART:20260302T073000Z", "DTSTART;TZID=Europe/Berlin:20260302T083000"};
    IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("Europe/Berlin"), QString()});
    for (const char* rule : rules) {
        for (const char* start : starts) {
            SCOPED_TRACE(std::string(rule) + " " + start);
            const auto read = [&](const QByteArray& recurrence) { return readRecurring(reader, start, recurrence); };
            const IcsFileEvents jumped = read(rule);
            const IcsFileEvents walked = read(QByteArray(rule) + everyHour);
            ASSERT_TRUE(walked.complete);
            EXPECT_EQ(describe(jumped.occurrences()).join(QStringLiteral("; ")).toStdString(),
                      describe(walked.occurrences()).join(QStringLiteral("; ")).toStdString());
        }
    }
    // Five hours from 07:30 UTC: the last two reach into the window.
    const IcsFileEvents hourly = reader.read(calendarText("BEGIN:VEVENT\r\nSUMMARY:H\r\nDTSTART:20260302T073000Z\r\n"
                                                          "DURATION:PT10M\r\nRRULE:FREQ=HOURLY;COUNT=5\r\nEND:VEVENT\r\n"));
    EXPECT_EQ(describe(hourly.occurrences()), (QStringList{"H 02 10:30 02 10:40", "H 02 11:30 02 11:40"}));
}

// The text kept to read a capped event again holds only the zones its times name, and all of a
// file's kept texts together take no more than the file: a zone padded to 60 KB, named by one event
// and by none of 150 others, is kept once at most.
TEST(IcsEventReader, KeptTextsNameOnlyTheirZonesAndTakeNoMoreThanTheFile) {
    QByteArray body = "BEGIN:VTIMEZONE\r\nTZID:Padded\r\nX-PAD:" + QByteArray(60000, 'p') +
                      "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\n"
                      "END:STANDARD\r\nEND:VTIMEZONE\r\n";
    body += "BEGIN:VEVENT\r\nUID:zoned\r\nSUMMARY:Zoned\r\nDTSTART;TZID=Padded:20260302T000000\r\nDURATION:PT1M\r\n"
            "RRULE:FREQ=MINUTELY;INTERVAL=7\r\nEXDATE;TZID=Padded:20260302T000700\r\nEND:VEVENT\r\n";
    for (int i = 0; i < 150; ++i) {
        body += "BEGIN:VEVENT\r\nUID:m" + QByteArray::number(i) + "\r\nSUMMARY:Every seven " + QByteArray::number(i) +
                "\r\nDTSTART:20260302T000000Z\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;INTERVAL=7\r\nEND:VEVENT\r\n";
    }
    const QByteArray text = calendarText(body);
    IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("UTC"), QString()});
    const IcsFileEvents events = reader.read(text);
    ASSERT_EQ(events.events.size(), 151u);
    qsizetype kept = 0;
    int withZone = 0;
    for (const IcsEventResult& event : events.events) {
        EXPECT_TRUE(event.capped);
        kept += event.source.size();
        withZone += event.source.contains("X-PAD") ? 1 : 0;
        if (event.occurrences.front().title == QStringLiteral("Zoned")) {
            EXPECT_TRUE(event.source.contains("TZID:Padded"));
        } else {
            EXPECT_FALSE(event.source.contains("VTIMEZONE"));
        }
    }
    EXPECT_LE(kept, text.size());
    EXPECT_EQ(withZone, 1);

    // Of three zones, the two an event's start and its left-out date name.
    const auto zone = [](const char* id) {
        return "BEGIN:VTIMEZONE\r\nTZID:" + QByteArray(id) + "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
               "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    const IcsFileEvents named = reader.read(calendarText(
        zone("Zone A") + zone("Zone B") + zone("Zone C") +
        "BEGIN:VEVENT\r\nUID:n\r\nSUMMARY:Named\r\nDTSTART;TZID=Zone A:20260302T000000\r\nDURATION:PT1M\r\n"
        "RRULE:FREQ=MINUTELY;INTERVAL=7\r\nEXDATE;TZID=Zone B:20260302T000700\r\nEND:VEVENT\r\n"));
    ASSERT_EQ(named.events.size(), 1u);
    EXPECT_TRUE(named.events.front().source.contains("TZID:Zone A\r\n"));
    EXPECT_TRUE(named.events.front().source.contains("TZID:Zone B\r\n"));
    EXPECT_FALSE(named.events.front().source.contains("Zone C"));
}

// An open-ended rule jumps ahead to the window; it must land on the rule's own beat. The same rule
// with a COUNT (which walks from the start) is the reference.
TEST(IcsEventReader, JumpingAheadKeepsTheRulesPhase) {
    const char* rules[] = {"FREQ=HOURLY;INTERVAL=7",   "FREQ=HOURLY;INTERVAL=5;BYMINUTE=0,30", "FREQ=MINUTELY;INTERVAL=97",
                           "FREQ=MINUTELY;INTERVAL=45", "FREQ=SECONDLY;INTERVAL=3607",           "FREQ=DAILY;INTERVAL=3",
                           "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH"};
    const char* starts[] = {"DTSTART:20250110T083000Z", "DTSTART;TZID=America/New_York:20250110T083000",
                            "DTSTART;TZID=Europe/Berlin:20250301T013000", "DTSTART:20250110T083017"};
    IcsEventReader reader({now, utc(2026, 3, 9, 10), QStringLiteral("Europe/Berlin"), QString()});
    for (const char* rule : rules) {
        for (const char* start : starts) {
            SCOPED_TRACE(std::string(rule) + " " + start);
            const auto read = [&](const QByteArray& recurrence) { return readRecurring(reader, start, recurrence); };
            const IcsFileEvents open = read(rule);
            const IcsFileEvents counted = read(QByteArray(rule) + ";COUNT=100000000");
            ASSERT_TRUE(counted.complete);
            EXPECT_FALSE(open.occurrences().empty());
            EXPECT_EQ(describe(open.occurrences()).join(QStringLiteral("; ")).toStdString(),
                      describe(counted.occurrences()).join(QStringLiteral("; ")).toStdString());
        }
    }
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray oneEvent(const QByteArray& title, const QByteArray& start) {
    return calendarText("BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDTSTART:" + start +
                        "\r\nDURATION:PT1H\r\nEND:VEVENT\r\n");
}

} // namespace

// No file's cost counts against another's: files that each cost the reader a great deal leave the
// file after them alone. A file that goes past its own CPU budget is left out as too costly with one
// line, stays so while it is unchanged (costing nothing), and the read goes on in a new reader.
TEST(CalendarFolderStore, ACostlyFileIsLeftOutAloneAndTheReadGoesOn) {
    struct Case {
        const char* name;
        QByteArray event;   // repeated in each costly file
        int events;
        int costlyFiles;
        bool leftOut;       // the costly files go past their budget
    };
    const Case cases[] = {
        // 50,000 plain recurrence steps a file: read whole (each event cut short), under the budget.
        {"counted secondly", "DTSTART:19700101T000000Z\r\nRRULE:FREQ=SECONDLY;COUNT=2000000000", 2, 6, false},
        // Every Monday that is a 29 February: libical searches decades at every call.
        {"leap mondays", "DTSTART:20260303T090000Z\r\nRRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO", 400, 2, true},
        // Each step of libical's costs far more than a plain one.
        {"minutely by hour", "DTSTART:19700101T000000Z\r\nRRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;"
                             "COUNT=2000000000", 16, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QByteArray costly;
        for (int i = 0; i < c.events; ++i) {
            costly += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(i) + "\r\nSUMMARY:Costly " + QByteArray::number(i) +
                      "\r\n" + c.event + "\r\nEND:VEVENT\r\n";
        }
        for (int i = 0; i < c.costlyFiles; ++i) {
            writeFile(dir.path() + QStringLiteral("/a%1.ics").arg(i), calendarText(costly));
        }
        writeFile(dir.path() + QStringLiteral("/z.ics"), oneEvent("Late", "20260303T120000Z"));
        testsupport::LogCapture log;
        CalendarFolderStore store(berlin());
        const auto read = [&](Date at) {
            return describe(store.occurrences(dir.path(), at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr))
                .filter(QStringLiteral("Late"));
        };
        EXPECT_EQ(read(now), QStringList{QStringLiteral("Late 03 12:00 03 13:00")});
        EXPECT_EQ(log.count(QStringLiteral("calendar folder read stopped")), 0);
        EXPECT_EQ(log.count(QStringLiteral("too costly to read")), c.leftOut ? c.costlyFiles : 0);
        EXPECT_EQ(store.filesLeftOutLastRead(), c.leftOut ? c.costlyFiles : 0);
        // Unchanged: nothing goes to the reader again, and nothing more is logged.
        EXPECT_EQ(read(now.adding(60)), QStringList{QStringLiteral("Late 03 12:00 03 13:00")});
        EXPECT_EQ(store.readerRunsLastRead(), 0);
        EXPECT_EQ(log.count(QStringLiteral("too costly to read")), c.leftOut ? c.costlyFiles : 0);
    }
}

// Files that have not changed are not parsed again; a changed, replaced, added or removed file is
// noticed, and so is a window that moved past what was read.
TEST(CalendarFolderStore, UnchangedFilesAreNotParsedAgain) {
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i) {
        writeFile(dir.path() + QStringLiteral("/cal/e%1.ics").arg(i), oneEvent("Event " + QByteArray::number(i), "20260303T120000Z"));
    }
    // An hourly event has more occurrences in the window than are kept: what was kept is used again
    // while it lasts, as is the file of an event whose recurrences were cut short.
    writeFile(dir.path() + QStringLiteral("/hourly.ics"),
              calendarText("BEGIN:VEVENT\r\nSUMMARY:Hourly\r\nDTSTART:20260101T000000Z\r\nRRULE:FREQ=HOURLY\r\nEND:VEVENT\r\n"));
    writeFile(dir.path() + QStringLiteral("/counted.ics"),
              calendarText("BEGIN:VEVENT\r\nSUMMARY:Counted\r\nDTSTART:19700101T000000Z\r\n"
                           "RRULE:FREQ=SECONDLY;COUNT=2000000000\r\nEND:VEVENT\r\n"));
    CalendarFolderStore store(berlin());
    const auto read = [&](Date at) {
        return describe(store.occurrences(dir.path(), at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr));
    };
    const QStringList first = read(now);
    EXPECT_EQ(store.filesParsedLastRead(), 7);
    EXPECT_EQ(first.filter(QStringLiteral("Event")).size(), 5);
    EXPECT_EQ(calendartest::childProcesses(), 0);  // a read at rest keeps no reader behind it

    const QStringList again = read(now.adding(60));
    EXPECT_EQ(again.filter(QStringLiteral("Event")), first.filter(QStringLiteral("Event")));
    EXPECT_EQ(again.filter(QStringLiteral("Hourly")), first.filter(QStringLiteral("Hourly")).mid(1));  // 10:00 has passed
    EXPECT_EQ(store.filesParsedLastRead(), 0);

    // Changed in place with the same size: a new modification time.
    const QString changed = dir.path() + QStringLiteral("/cal/e1.ics");
    writeFile(changed, oneEvent("Event X", "20260304T120000Z"));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1800000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(changed).constData(), times, 0), 0);
    // Replaced by another file of the same size and time (a new inode).
    const QString replaced = dir.path() + QStringLiteral("/cal/e2.ics");
    writeFile(replaced + QStringLiteral(".new"), oneEvent("Event Y", "20260305T120000Z"));
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(replaced).constData(), &old), 0);
    const struct timespec same[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(replaced + QStringLiteral(".new")).constData(), same, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(replaced + QStringLiteral(".new")).constData(),
                       QFile::encodeName(replaced).constData()), 0);
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/cal/e3.ics")));
    writeFile(dir.path() + QStringLiteral("/cal/e9.ics"), oneEvent("Event 9", "20260306T120000Z"));

    const QStringList second = read(now.adding(120));
    EXPECT_EQ(store.filesParsedLastRead(), 3);
    EXPECT_EQ(second.filter(QStringLiteral("Event")),
              (QStringList{"Event 0 03 12:00 03 13:00", "Event 4 03 12:00 03 13:00", "Event 9 06 12:00 06 13:00",
                           "Event X 04 12:00 04 13:00", "Event Y 05 12:00 05 13:00"}));

    // Two days later every file is read again for the new window; two events have passed.
    EXPECT_EQ(read(now.adding(2 * 86400.0)).filter(QStringLiteral("Event")),
              (QStringList{"Event 9 06 12:00 06 13:00", "Event X 04 12:00 04 13:00", "Event Y 05 12:00 05 13:00"}));
    EXPECT_EQ(store.filesParsedLastRead(), 7);
}

// A refresh goes only into folders whose watch told of a change, yet every change is seen at the
// next read: a file written in place (even at the same size and modification time), added,
// removed or renamed over, a folder added or replaced. Nothing changed: nothing is parsed.
TEST(CalendarFolderStore, EveryChangeIsSeenAtTheNextRead) {
    using Change = std::function<void(const QString& root, const QString& outside)>;
    struct Case {
        const char* name;
        Change change;
        QStringList titles;  // the events read after the change (and `then`)
        Change then = nullptr;  // a second change, after a read
    };
    const auto native = [](const QString& path) { return QFile::encodeName(path); };
    const std::vector<Case> cases{
        {"nothing", [](const QString&, const QString&) {}, {"Event A", "Event B"}},
        {"written in place",
         [&](const QString& root, const QString&) {
             const QString path = root + QStringLiteral("/cal/b.ics");
             struct stat before {};
             ASSERT_EQ(::stat(native(path).constData(), &before), 0);
             const QByteArray text = oneEvent("Event C", "20260303T120000Z");
             const int fd = ::open(native(path).constData(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, text.constData(), std::size_t(text.size()), 0), text.size());
             ::close(fd);
             // Within one tick of the file system's clock: the same time as before.
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, native(path).constData(), times, 0), 0);
         },
         {"Event A", "Event C"}},
        {"added",
         [](const QString& root, const QString&) {
             writeFile(root + QStringLiteral("/cal/c.ics"), oneEvent("Event C", "20260303T120000Z"));
         },
         {"Event A", "Event B", "Event C"}},
        {"removed", [](const QString& root, const QString&) { QFile::remove(root + QStringLiteral("/cal/b.ics")); },
         {"Event A"}},
        {"renamed over",
         [&](const QString& root, const QString&) {
             writeFile(root + QStringLiteral("/cal/b.tmp"), oneEvent("Event C", "20260303T120000Z"));
             ASSERT_EQ(::rename(native(root + QStringLiteral("/cal/b.tmp")).constData(),
                                native(root + QStringLiteral("/cal/b.ics")).constData()), 0);
         },
         {"Event A", "Event C"}},
        {"folder added",
         [](const QString& root, const QString&) {
             writeFile(root + QStringLiteral("/other/d.ics"), oneEvent("Event D", "20260303T120000Z"));
         },
         {"Event A", "Event B", "Event D"}},
        {"folder replaced",
         [&](const QString& root, const QString& outside) {
             ASSERT_EQ(::rename(native(root + QStringLiteral("/cal")).constData(),
                                native(outside + QStringLiteral("/cal")).constData()), 0);
             writeFile(root + QStringLiteral("/cal/b.ics"), oneEvent("Event E", "20260303T120000Z"));
         },
         {"Event E"}},
        {"folder renamed, then a file added",
         [&](const QString& root, const QString&) {
             ASSERT_EQ(::rename(native(root + QStringLiteral("/cal")).constData(),
                                native(root + QStringLiteral("/renamed")).constData()), 0);
         },
         {"Event A", "Event B", "Event F"},
         [](const QString& root, const QString&) {
             writeFile(root + QStringLiteral("/renamed/f.ics"), oneEvent("Event F", "20260303T120000Z"));
         }},
        {"renamed over another folder, then a file written",
         [&](const QString& root, const QString&) {
             ASSERT_EQ(::rename(native(root + QStringLiteral("/cal")).constData(),
                                native(root + QStringLiteral("/other")).constData()), 0);
         },
         {"Event A", "Event G"},
         [](const QString& root, const QString&) {
             writeFile(root + QStringLiteral("/other/b.ics"), oneEvent("Event G", "20260303T120000Z"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/calendars");
        const QString outside = dir.path() + QStringLiteral("/outside");
        QDir().mkpath(outside);
        writeFile(root + QStringLiteral("/cal/a.ics"), oneEvent("Event A", "20260303T100000Z"));
        writeFile(root + QStringLiteral("/cal/b.ics"), oneEvent("Event B", "20260303T120000Z"));
        QDir().mkpath(root + QStringLiteral("/other"));  // empty
        CalendarFolderStore store(berlin());
        const auto titles = [&](Date at) {
            QStringList out;
            for (const CalendarOccurrence& o :
                 store.occurrences(root, at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr)) {
                out.append(o.title);
            }
            out.sort();
            return out;
        };
        ASSERT_EQ(titles(now), (QStringList{"Event A", "Event B"}));
        ASSERT_EQ(titles(now.adding(60)), (QStringList{"Event A", "Event B"}));
        c.change(root, outside);
        if (c.then) {
            titles(now.adding(90));
            c.then(root, outside);
        }
        EXPECT_EQ(titles(now.adding(120)), c.titles);
        if (c.titles == QStringList{"Event A", "Event B"}) {
            EXPECT_EQ(store.filesParsedLastRead(), 0);
        }
    }
}

// A change no watch tells of (a file written through a hard link in another folder) is found by
// the rolling check, at most `fullCheckEvery` reads later.
TEST(CalendarFolderStore, AChangeNoWatchTellsOfIsFoundByTheFullCheck) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/calendars/cal/b.ics");
    const QString link = dir.path() + QStringLiteral("/elsewhere/b.ics");
    writeFile(file, oneEvent("Event B", "20260303T120000Z"));
    QDir().mkpath(dir.path() + QStringLiteral("/elsewhere"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    CalendarFolderStore store(berlin());
    const auto titles = [&](Date at) {
        QStringList out;
        for (const CalendarOccurrence& o : store.occurrences(dir.path() + QStringLiteral("/calendars"), at,
                                                             CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr)) {
            out.append(o.title);
        }
        return out;
    };
    ASSERT_EQ(titles(now), QStringList{"Event B"});
    writeFile(link, oneEvent("Event Changed", "20260303T120000Z"));  // another size
    bool seen = false;
    for (int read = 1; read <= CalendarFolderStore::fullCheckEvery && !seen; ++read) {
        seen = titles(now.adding(60.0 * read)) == QStringList{"Event Changed"};
    }
    EXPECT_TRUE(seen);
}

// The lines the app takes from the calendar reader: only the protocol's shapes, within its bounds.
TEST(CalendarReaderProtocol, TakesOnlyLinesOfTheProtocol) {
    using namespace calendarreader;
    struct Case {
        const char* line;
        int kind;  // the Reply alternative; -1: refused
    };
    const Case cases[] = {
        {R"({"file":0})", 0},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,20,30,null]})", 1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,20],"cappedFrom":10,"source":"QUJD"})", 1},
        {R"({"note":"cut short"})", 2},
        {R"({"error":"not an iCalendar file"})", 3},
        {R"({"done":0,"events":3,"complete":true})", 4},
        {R"({"file":-1})", -1},
        {R"({"file":1.5})", -1},
        {R"({"file":0,"more":1})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[20,10]})", -1},      // ends before it starts
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[30,null,10,null]})", -1},  // out of order
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[1e300,null]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"source":"QUJD"})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"cappedFrom":10,"source":"*"})", -1},
        {R"({"event":2,"title":7,"location":"","allDay":false,"times":[10,null]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"cappedFrom":10,"beat":[1,99,true]})", 1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"beat":[1,99,true]})", -1},  // not capped
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"cappedFrom":10,"beat":[0.5,99,true]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"cappedFrom":10,"beat":[1,5,true]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"cappedFrom":10,"beat":[1e12,99,true]})", -1},
        {R"({"event":2,"title":"A","location":"","allDay":false,"times":[10,null],"cappedFrom":10,"beat":[1,99]})", -1},
        {R"({"done":0,"events":3})", -1},
        {R"({"done":0,"events":3,"complete":false,"cut":true})", 4},
        {R"({"done":0,"events":3,"complete":false,"cut":true,"reached":2})", 4},
        {R"({"done":0,"events":3,"complete":false,"cut":true,"reached":4})", -1},  // past its events
        {R"({"done":0,"events":3,"complete":false,"reached":2})", -1},             // not cut
        {R"({"done":0,"events":3,"complete":true,"cut":true,"reached":2})", -1},   // complete, yet cut
        {R"([1,2])", -1},
        {"", -1},
        {"{", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto reply = parseReaderLine(QByteArrayView(c.line));
        EXPECT_EQ(reply ? int(reply->index()) : -1, c.kind);
    }
    // Seventeen occurrences are more than an event keeps; a title longer than the bound is refused.
    QByteArray many = R"({"event":0,"title":"A","location":"","allDay":false,"times":[)";
    for (int i = 0; i < 17; ++i) {
        many += QByteArray::number(i) + ",null" + (i < 16 ? "," : "]}");
    }
    EXPECT_FALSE(parseReaderLine(many));
    EXPECT_FALSE(parseReaderLine(R"({"event":0,"title":")" + QByteArray(maxTextChars + 1, 'x') +
                                 R"(","location":"","allDay":false,"times":[1,null]})"));
    // What the reader writes reads back the same.
    IcsEventResult event;
    event.index = 4;
    event.capped = true;
    event.cappedFrom = 40;
    event.source = "BEGIN:VCALENDAR\r\n\xff";
    event.beatSeconds = 10;
    event.beatUntil = 1e6;
    for (int i = 0; i < 3; ++i) {
        CalendarOccurrence o;
        o.title = QStringLiteral("Tick \u00e9");
        o.location = QStringLiteral("Room");
        o.start = Date{10.0 * i};
        o.end = Date{10.0 * i + 1};
        event.occurrences.push_back(o);
    }
    const auto back = parseReaderLine(eventLine(event));
    ASSERT_TRUE(back && std::holds_alternative<EventRead>(*back));
    EXPECT_EQ(std::get<EventRead>(*back).event, event);
    const auto done = parseReaderLine(doneLine(3, 40, false, true, 25));
    ASSERT_TRUE(done && std::holds_alternative<FileDone>(*done));
    EXPECT_EQ(std::get<FileDone>(*done).reached, 25);
}

// A file changed in place through another name keeps its size and modification time when the
// writer sets them back; its status change time still moves, and the file is read again.
TEST(CalendarFolderStore, AChangeSeenOnlyInTheStatusChangeTimeIsRead) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/cal/e.ics");
    writeFile(path, oneEvent("Before", "20260303T120000Z"));
    CalendarFolderStore store(berlin());
    const auto read = [&](Date at) {
        return describe(store.occurrences(dir.path(), at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr));
    };
    EXPECT_EQ(read(now), QStringList{QStringLiteral("Before 03 12:00 03 13:00")});
    struct stat old {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &old), 0);
    QThread::msleep(20);  // a later status change time
    const QString link = dir.path() + QStringLiteral("/elsewhere.ics.bak");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    {
        QFile file(link);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(oneEvent("Aft3r", "20260303T120000Z"));
    }
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, 0), 0);  // no watch on its folder names it
    ASSERT_TRUE(QFile::remove(link));
    // Several reads, so that the rolling check looks at the file whatever its turn.
    QStringList seen;
    for (int i = 1; i <= CalendarFolderStore::fullCheckEvery; ++i) {
        seen = read(now.adding(60.0 * i));
    }
    EXPECT_EQ(seen, QStringList{QStringLiteral("Aft3r 03 12:00 03 13:00")});
}

// A capped event (a rule finer than a day) whose kept occurrences ran out is carried on along its
// beat where its starts keep one, with no run of the reader, listing what a new read of the file
// would. One without a beat is read again alone (its own short text, never its file) when what one
// read gives lasts long enough to follow; otherwise — or when its own text is too long to keep — it
// is left out with one line until the file changes, and nothing goes back to the reader.
TEST(CalendarFolderStore, AnEventTooFrequentToFollowIsLeftOutNotReadAgain) {
    const QByteArray longText = "DESCRIPTION:" + QByteArray(66000, 'x') + "\r\n";
    struct Case {
        const char* name;
        QByteArray event;  // the capped event's own lines
        double step;       // seconds between the reads after the first
        int readAgain;     // events read again alone at each later read
        bool listed;       // it is still listed, as a fresh read lists it
        qint64 keptTextBytes = CalendarFolderStore::KeptBounds{}.sourceBytes;  // the folder's room for texts kept
    };
    const Case cases[] = {
        {"beat", "RRULE:FREQ=SECONDLY\r\n", 60, 0, true},
        {"exception", "RRULE:FREQ=SECONDLY;INTERVAL=2\r\nEXDATE:20260302T100500Z\r\n", 60, 0, false},
        {"added date", "RRULE:FREQ=SECONDLY;INTERVAL=2\r\nRDATE:20260302T100501Z\r\n", 60, 0, false},
        {"parts", "RRULE:FREQ=SECONDLY;BYSECOND=0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40,42,44,46,48,"
                  "50,52,54,56,58\r\n", 60, 0, false},
        {"long own text", "RRULE:FREQ=MINUTELY;INTERVAL=10\r\nEXDATE:20260302T100500Z\r\n" + longText, 3 * 3600, 0, false},
        {"slow enough", "RRULE:FREQ=MINUTELY;INTERVAL=10\r\nEXDATE:20260302T100500Z\r\n", 3 * 3600, 1, true},
        {"slow enough, the folder's texts full", "RRULE:FREQ=MINUTELY;INTERVAL=10\r\nEXDATE:20260302T100500Z\r\n",
         3 * 3600, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QByteArray body = "BEGIN:VEVENT\r\nUID:tick\r\nSUMMARY:Tick\r\nDTSTART:20260302T100000Z\r\nDURATION:PT1S\r\n" +
                          c.event + "END:VEVENT\r\n";
        for (int i = 0; i < 4; ++i) {
            body += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(i) + "\r\nSUMMARY:Counted " + QByteArray::number(i) +
                    "\r\nDTSTART:20260101T000000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=5000\r\nEND:VEVENT\r\n";
        }
        writeFile(dir.path() + QStringLiteral("/mixed.ics"), calendarText(body));
        testsupport::LogCapture log;
        CalendarFolderStore::Environment environment = berlin();
        environment.kept.sourceBytes = c.keptTextBytes;
        CalendarFolderStore store(std::move(environment));
        const auto read = [&](CalendarFolderStore& from, Date at) {
            return from.occurrences(dir.path(), at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr);
        };
        const auto ticks = [](const std::vector<CalendarOccurrence>& all) {
            return std::count_if(all.begin(), all.end(), [](const CalendarOccurrence& o) { return o.title == "Tick"; });
        };
        const std::vector<CalendarOccurrence> first = read(store, now);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(*first.front().start, now);
        EXPECT_EQ(store.filesParsedLastRead(), 1);
        for (int turn = 1; turn <= 3; ++turn) {
            SCOPED_TRACE(turn);
            const Date at = now.adding(c.step * turn);
            const std::vector<CalendarOccurrence> later = read(store, at);
            EXPECT_EQ(store.filesParsedLastRead(), 0);
            EXPECT_EQ(store.eventsReadAgainLastRead(), c.readAgain);
            EXPECT_LE(store.readerRunsLastRead(), c.readAgain);  // none when nothing is read
            EXPECT_EQ(store.filesLeftOutLastRead(), c.listed ? 0 : 1);
            if (c.listed) {
                CalendarFolderStore fresh(berlin());
                EXPECT_EQ(later, read(fresh, at));
                ASSERT_FALSE(later.empty());
                EXPECT_EQ(*later.front().start, at);  // the tick of this very second
            } else {
                EXPECT_EQ(ticks(later), 0);
                EXPECT_EQ(later.size(), first.size() - std::size_t(ticks(first)));  // the file's other events stay
            }
        }
        EXPECT_EQ(log.count(QStringLiteral("repeat too often to follow")), c.listed ? 0 : 1);
    }
}

// What the folder's kept events hold is bounded as a whole: past the bound of occurrences or of
// characters, the latest occurrences go, whichever files they come from. No file is left out whole:
// the soonest of each stays, so the user's meeting is listed whether the user's file ties with the
// files that fill the bounds or grows past them; once there is room again what went comes back.
TEST(CalendarFolderStore, WhatTheKeptEventsHoldIsBoundedForTheWholeFolder) {
    // Every day from yesterday: nine occurrences in the window read (a week and a day).
    const auto daily = [](const QByteArray& title, int hour = 12) {
        return "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDTSTART:20260301T" +
               QByteArray::number(hour).rightJustified(2, '0') + "0000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\n";
    };
    const auto many = [&](const QByteArray& prefix, int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            text += daily(prefix + QByteArray::number(i), 13 + i % 8);
        }
        return calendarText(text);
    };
    // Four shared files of 25 daily series, and the user's of `mine` and a daily meeting, last in the walk.
    const auto sharedBeside = [&](int mine) {
        return [&, mine](const QString& d) {
            for (int f = 0; f < 4; ++f) {
                writeFile(d + QStringLiteral("/shared%1.ics").arg(f), many("S" + QByteArray::number(f) + "-", 25));
            }
            writeFile(d + "/zz-mine.ics",
                      QByteArray(many("Mine-", mine)).replace("END:VCALENDAR", daily("Meeting", 11) + "END:VCALENDAR"));
        };
    };
    struct Case {
        const char* name;
        long occurrences;
        qint64 textChars;
        std::function<void(const QString& dir)> fill;
        QStringList listed;    // titles that must be listed
        QStringList notListed;
        long back = 0;  // occurrences listed once the other files are gone (the user's, or Charlie's)
    };
    const CalendarFolderStore::KeptBounds usual;
    const Case cases[] = {
        {"usual bounds", usual.occurrences, usual.textChars,
         [&](const QString& d) {
             writeFile(d + "/a.ics", calendarText(daily("Big1") + daily("Big2")));
             writeFile(d + "/b.ics", calendarText(daily("Bravo")));
             writeFile(d + "/c.ics", oneEvent("Charlie", "20260303T120000Z"));
         },
         {"Big1", "Big2", "Bravo", "Charlie"}, {}, 1},
        // 28 occurrences over a bound of 20: the last days go, every file keeps its first.
        {"occurrences", 20, usual.textChars,
         [&](const QString& d) {
             writeFile(d + "/a.ics", calendarText(daily("Big1") + daily("Big2")));
             writeFile(d + "/b.ics", calendarText(daily("Bravo")));
             writeFile(d + "/c.ics", oneEvent("Charlie", "20260303T120000Z"));
         },
         {"Big1", "Big2", "Bravo", "Charlie"}, {}, 1},
        // Titles of 13 characters: the first day's three fit; Charlie, later, goes.
        {"characters", usual.occurrences, 13,
         [&](const QString& d) {
             writeFile(d + "/a.ics", calendarText(daily("Big1") + daily("Big2")));
             writeFile(d + "/b.ics", calendarText(daily("Bravo")));
             writeFile(d + "/c.ics", oneEvent("Charlie", "20260303T120000Z"));
         },
         {"Big1", "Big2", "Bravo"}, {"Charlie"}, 1},
        // Shared files of 25 daily series, and the user's file that ties with them, last in the walk.
        {"the user's file ties with the files that fill the bounds", 600, usual.textChars, sharedBeside(24),
         {"Meeting", "S0-0", "S3-24"}, {}, 25 * 7},
        {"the user's file grows past them", 600, usual.textChars, sharedBeside(60), {"Meeting", "S0-0", "Mine-59"}, {},
         61 * 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        c.fill(dir.path());
        testsupport::LogCapture log;
        CalendarFolderStore::Environment environment = berlin();
        environment.kept.occurrences = c.occurrences;
        environment.kept.textChars = c.textChars;
        CalendarFolderStore store(std::move(environment));
        const auto read = [&](Date at) {
            return store.occurrences(dir.path(), at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr);
        };
        const auto titlesOf = [](const std::vector<CalendarOccurrence>& occurrences) {
            QSet<QString> titles;
            for (const CalendarOccurrence& o : occurrences) {
                titles.insert(o.title);
            }
            return titles;
        };
        for (int turn = 0; turn < 2; ++turn) {  // and again from what is kept
            SCOPED_TRACE(turn);
            const std::vector<CalendarOccurrence> found = read(now.adding(60 * turn));
            const QSet<QString> titles = titlesOf(found);
            for (const QString& title : c.listed) {
                EXPECT_TRUE(titles.contains(title)) << title.toStdString() << " of " << QStringList(titles.values()).join(",").toStdString();
            }
            for (const QString& title : c.notListed) {
                EXPECT_FALSE(titles.contains(title)) << title.toStdString();
            }
            EXPECT_LE(long(found.size()), c.occurrences);
            // What went is the latest: nothing kept starts at or after the cut.
            for (const CalendarOccurrence& o : found) {
                EXPECT_LT(o.start->secondsSinceReference, store.keptCutFromLastRead());
            }
            EXPECT_EQ(store.filesLeftOutLastRead(), 0);
            EXPECT_EQ(store.filesParsedLastRead(), turn == 0 ? int(QDir(dir.path()).entryList(QDir::Files).size()) : 0);
        }
        const bool bounded = std::isfinite(store.keptCutFromLastRead());
        EXPECT_EQ(log.count(QStringLiteral("are not kept")), bounded ? 1 : 0);
        EXPECT_EQ(log.count(QStringLiteral("left out")), 0);
        if (!bounded) {
            continue;
        }
        // Room again: what went comes back within two reads.
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files)) {
            if (!file.startsWith(QStringLiteral("zz")) && file != QStringLiteral("c.ics")) {
                ASSERT_TRUE(QFile::remove(dir.path() + QLatin1Char('/') + file));
            }
        }
        std::size_t last = 0;
        for (int turn = 2; turn < 4; ++turn) {
            last = read(now.adding(60 * turn)).size();
        }
        EXPECT_FALSE(std::isfinite(store.keptCutFromLastRead()));
        EXPECT_EQ(long(last), c.back);
    }
}

// The user's own calendar is read at the first read whatever else the folder holds: many small
// files that each cost the reader all it may spend on them, or thousands of cheap one-event files
// (each charged what it cost, not a flat figure). Every file first gets a small slice; one cut
// short there goes behind the others and is not blamed.
TEST(CalendarFolderStore, TheUsersCalendarIsReadFirstWhateverElseTheFolderHolds) {
    // A small invitation whose 16 events each cost the reader a great deal.
    QByteArray costly;
    for (int i = 0; i < 16; ++i) {
        costly += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(i) + "\r\nSUMMARY:Costly " + QByteArray::number(i) +
                  "\r\nDTSTART:19700101T000000Z\r\nDURATION:PT1M\r\n"
                  "RRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000\r\nEND:VEVENT\r\n";
    }
    // A synced event with its own zone, organiser and attendees.
    const auto synced = [](int i) {
        return calendarText("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
                            "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                            "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\n"
                            "TZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                            "END:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:s" + QByteArray::number(i) +
                            "\r\nSUMMARY:Synced " + QByteArray::number(i) +
                            "\r\nDTSTART;TZID=Europe/Berlin:20250101T090000\r\nDTEND;TZID=Europe/Berlin:20250101T093000\r\n"
                            "ORGANIZER;CN=Boss:mailto:boss@example.org\r\n"
                            "ATTENDEE;PARTSTAT=ACCEPTED;CN=Me:mailto:me@example.org\r\n"
                            "ATTENDEE;PARTSTAT=NEEDS-ACTION;CN=Other:mailto:other@example.org\r\nEND:VEVENT\r\n");
    };
#if defined(__SANITIZE_ADDRESS__)
    const int syncedFiles = 600;
#else
    const int syncedFiles = 1400;
#endif
    struct Case {
        const char* name;
        int files;
        std::function<QByteArray(int)> text;
        bool meetingInLastFile = false;  // else in the user's own, larger file
        // The allowance's grant for a new file, burst and the first slice's base: the usual ones, or
        // (with the sanitizers' slower reader in mind) larger ones that keep the base within the grant.
        qint64 grantNs = CalendarCpuAllowance::Rate{}.perNewFileNs;
        qint64 burstNs = CalendarCpuAllowance::Rate{}.burstNs;
        qint64 baseNs = CalendarReadPlan::Slices{}.baseNs;
    };
    const Case cases[] = {
        {"dozens of small costly invitations", 40, [&](int) { return calendarText(costly); }},
        {"hundreds of small costly invitations", 300, [&](int) { return calendarText(costly); }},
        // Without the grant for first reads, with a burst that would serve 1,250 files at 2 ms each:
        // what the files cost is what counts, not how many they are. (Under the sanitizers a file costs
        // the reader about that much itself, so there the row only checks that the folder is read.)
        {"a synced folder of one-event files", syncedFiles, synced, true, 0, CalendarCpuAllowance::Rate{}.burstNs,
         3'000'000},
        // Each a whole step budget; the meeting's file, of their size, last in the walk.
        {"thousands of small costly files of the meeting's size", 2000,
         [](int i) {
             return calendarText("BEGIN:VEVENT\r\nUID:m" + QByteArray::number(i) +
                                 "\r\nSUMMARY:Many\r\nDTSTART:19700101T000000Z\r\nDURATION:PT1S\r\n"
                                 "RRULE:FREQ=SECONDLY;BYSECOND=0,30;COUNT=2000000000\r\nEND:VEVENT\r\n");
         },
         true, 3'000'000, CalendarCpuAllowance::Rate{}.burstNs, 1'000'000},
    };
    // The user's calendar: many past events and a meeting in an hour, larger than any file above.
    QByteArray personal;
    for (int i = 0; i < 150; ++i) {
        personal += "BEGIN:VEVENT\r\nUID:p" + QByteArray::number(i) + "\r\nSUMMARY:Past " + QByteArray::number(i) +
                    "\r\nDTSTART:2025" + QByteArray::number(1001 + i % 28) + "T090000Z\r\nDURATION:PT1H\r\n"
                    "DESCRIPTION:An ordinary meeting long past\r\nEND:VEVENT\r\n";
    }
    const QByteArray meeting =
        "BEGIN:VEVENT\r\nUID:meeting\r\nSUMMARY:Meeting\r\nDTSTART:20260302T110000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n";
    // The meeting in a file of the others' size, last in the walk.
    const auto asMeeting = [&](const QByteArray& other) {
        QByteArray text = calendarText(meeting);
        const qsizetype pad = std::max<qsizetype>(0, other.size() - text.size() - 14);
        return text.replace("END:VEVENT", "DESCRIPTION:" + QByteArray(pad, 'x') + "\r\nEND:VEVENT");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (int i = 0; i < c.files; ++i) {
            writeFile(dir.path() + QStringLiteral("/a%1.ics").arg(i, 5, 10, QLatin1Char('0')),
                      c.meetingInLastFile && i == c.files - 1 ? asMeeting(c.text(i)) : c.text(i));
        }
        if (!c.meetingInLastFile) {
            writeFile(dir.path() + QStringLiteral("/personal.ics"), calendarText(personal + meeting));
        }
        testsupport::LogCapture log;
        CalendarFolderStore::Environment environment = berlin();
        environment.allowance.perNewFileNs = c.grantNs;
        environment.allowance.burstNs = c.burstNs;
        environment.slices.baseNs = c.baseNs;
        CalendarFolderStore store(std::move(environment));
        QStringList meetings;
        for (const CalendarOccurrence& o :
             store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr)) {
            if (o.title == QStringLiteral("Meeting")) {
                meetings.append(o.title);
            }
        }
        EXPECT_EQ(meetings, QStringList{QStringLiteral("Meeting")})
            << "files parsed " << store.filesParsedLastRead() << ", waiting " << store.filesWaitingLastRead()
            << ", reader runs " << store.readerRunsLastRead();
        EXPECT_EQ(log.count(QStringLiteral("personal.ics")), 0);
    }
}

// "Up next" is never empty while an event of the coming week was read: one series gives the
// snapshot no more than its first occurrence and its first that lasts until the next read, so a
// dense invitation (every second for an hour each, or every two seconds) leaves the user's meeting
// listed, now and until the next read.
TEST(CalendarFolderStore, ADenseSeriesLeavesUpNextListedUntilTheNextRead) {
    struct Case {
        const char* name;
        QByteArray lines;
    };
    const Case cases[] = {
        {"every second for an hour each", "DURATION:PT1H\r\nRRULE:FREQ=SECONDLY\r\n"},
        {"every two seconds", "DURATION:PT1S\r\nRRULE:FREQ=SECONDLY;INTERVAL=2\r\n"},
        {"every two seconds but one", "DURATION:PT1S\r\nRRULE:FREQ=SECONDLY;INTERVAL=2\r\nEXDATE:20260302T100500Z\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeFile(dir.path() + QStringLiteral("/dense.ics"),
                  calendarText("BEGIN:VEVENT\r\nUID:dense\r\nSUMMARY:Dense\r\nDTSTART:20260302T100000Z\r\n" + c.lines +
                               "END:VEVENT\r\n"));
        writeFile(dir.path() + QStringLiteral("/work.ics"), oneEvent("Meeting", "20260302T110000Z"));
        CalendarFolderStore store(berlin());
        const CalendarReadOutcome outcome = store.read({dir.path(), now, nullptr});
        const CalendarSnapshot& snapshot = std::get<CalendarSnapshot>(outcome.value);
        for (double later : {0.0, 30.0, 75.0}) {
            SCOPED_TRACE(later);
            QStringList titles;
            for (const CalendarSnapshot::Event& event : CalendarPanelRules::upcomingEvents(snapshot, now.adding(later))) {
                titles.append(event.title);
            }
            EXPECT_TRUE(titles.contains(QStringLiteral("Meeting"))) << titles.join(QStringLiteral(", ")).toStdString();
            EXPECT_LE(titles.count(QStringLiteral("Dense")), 2);
        }
    }
}

// A reader that fails (says something outside its protocol, or ends, at every start) is named as
// such in the log, once; no file is blamed, nor said to wait for the allowance.
TEST(CalendarFolderStore, AFailingReaderIsNamedAndNoFileBlamed) {
    struct Case {
        const char* action;
        const char* line;
    };
    const Case cases[] = {
        {"garbage", "answered outside its protocol"},
        {"exit", "ended before it answered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QTemporaryDir dir;
        writeFile(dir.path() + QStringLiteral("/a.ics"), oneEvent("A", "20260303T120000Z"));
        writeFile(dir.path() + QStringLiteral("/b.ics"), oneEvent("B", "20260303T130000Z"));
        calendartest::StandInReader reader({c.action});
        CalendarFolderStore::Environment environment = berlin();
        environment.reader = reader.options(3000);
        testsupport::LogCapture log;
        CalendarFolderStore store(std::move(environment));
        for (int turn = 0; turn < 2; ++turn) {
            store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr);
            EXPECT_EQ(store.filesLeftOutLastRead(), 0);
        }
        EXPECT_EQ(log.count(QString::fromUtf8(c.line)), 1);
        EXPECT_EQ(log.count(QStringLiteral("waiting for the calendar's allowance")), 0);
        EXPECT_EQ(log.count(QStringLiteral("too costly")), 0);
    }
}

// When files are left out, in all or in part, the snapshot says how many, and "Up next" ends with
// one line that says so; the file's other events are still listed.
TEST(CalendarFolderStore, SaysHowManyFilesAreLeftOut) {
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/team.ics"),
              calendarText("BEGIN:VEVENT\r\nUID:lunch\r\nSUMMARY:Team lunch\r\nDTSTART:20260302T120000Z\r\n"
                           "DURATION:PT1H\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:t\r\nSUMMARY:Tick\r\n"
                           "DTSTART:20260302T100000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;INTERVAL=2\r\n"
                           "EXDATE:20260302T100500Z\r\nEND:VEVENT\r\n"));
    writeFile(dir.path() + QStringLiteral("/broken.ics"), "BEGIN:VCALENDAR\r\nnot a calendar\r\n");
    writeFile(dir.path() + QStringLiteral("/other.ics"), oneEvent("Other", "20260302T150000Z"));
    CalendarFolderStore store(berlin());
    const auto snapshotAt = [&](Date at) {
        const CalendarReadOutcome outcome = store.read({dir.path(), at, nullptr});
        return std::get<CalendarSnapshot>(outcome.value);
    };
    EXPECT_EQ(snapshotAt(now).filesLeftOut, 1);  // the broken file; the ticks are kept for now
    const CalendarSnapshot later = snapshotAt(now.adding(60));
    EXPECT_EQ(later.filesLeftOut, 2);  // and the ticks, run out, are left out
    QStringList titles;
    for (const CalendarSnapshot::Event& event : later.events) {
        titles.append(event.title);
    }
    EXPECT_EQ(titles, (QStringList{"Team lunch", "Other"}));

    struct Case {
        int leftOut;
        bool authorized;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {0, true, std::nullopt},
        {1, true, QStringLiteral("1 calendar file couldn't be read")},
        {3, true, QStringLiteral("3 calendar files couldn't be read")},
        {3, false, std::nullopt},
    };
    for (const Case& c : cases) {
        CalendarSnapshot snapshot;
        snapshot.authorized = c.authorized;
        snapshot.filesLeftOut = c.leftOut;
        EXPECT_EQ(CalendarPanelRules::leftOutLine(snapshot), c.line);
    }
}

// What the readers spend comes out of one allowance for the whole calendar: a read stops where it
// runs out, blaming no file, and the files it did not get to (or cut short) are read at later reads
// as the allowance fills again, each of them once. Files that wait are not said to be left out, and
// one log line tells of them all.
TEST(CalendarFolderStore, TheReadersSpendComesOutOfOneAllowance) {
    QTemporaryDir dir;
    for (int i = 0; i < 6; ++i) {
        writeFile(dir.path() + QStringLiteral("/f%1.ics").arg(i), oneEvent("E" + QByteArray::number(i), "20260303T120000Z"));
    }
    calendartest::StandInReader reader({"ok"}, 100);  // 100 ms of CPU a file
    CalendarFolderStore::Environment environment = berlin();
    environment.reader = reader.options();
    // Each file's own budget is far above what it costs, so only the allowance can stop a job, however
    // slowly a loaded machine starts the stand-in (its start is charged with its first job); its
    // slice is all the allowance holds.
    environment.budget.baseNs = 1'000'000'000;
    environment.slices.baseNs = 1'000'000'000;
    environment.allowance = {250'000'000, 250'000'000, 60'000'000'000, 0, 0};
    qint64 clock = 0;
    environment.clockNs = [&clock] { return clock; };
    testsupport::LogCapture log;
    CalendarFolderStore store(std::move(environment));
    int parsed = 0;
    int reads = 0;
    for (; reads < 20 && parsed < 6; ++reads) {
        store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr);
        EXPECT_LE(store.filesParsedLastRead(), 2) << reads;  // what 250 ms hold, with the reader's start
        EXPECT_EQ(store.filesLeftOutLastRead(), 0) << reads;
        EXPECT_EQ(store.filesWaitingLastRead(), 6 - parsed - store.filesParsedLastRead()) << reads;
        parsed += store.filesParsedLastRead();
        clock += 60'000'000'000;
    }
    EXPECT_EQ(parsed, 6);
    EXPECT_GE(reads, 3);
    EXPECT_EQ(log.count(QStringLiteral("too costly to read")), 0);
    EXPECT_EQ(log.count(QStringLiteral("waiting for the calendar's allowance")), 1);
    store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr);
    EXPECT_EQ(store.filesParsedLastRead(), 0);
    EXPECT_EQ(store.filesLeftOutLastRead(), 0);
    EXPECT_EQ(store.filesWaitingLastRead(), 0);
}

// A file costlier than what the allowance gains in a minute, stopped once where the allowance ran
// dry: it is not sent to the reader again only to be stopped again, read after read; it waits, with
// no reader started, until the allowance holds its slice, and is read then.
TEST(CalendarFolderStore, AFileWaitsUntilTheAllowanceHoldsItsSlice) {
    QTemporaryDir dir;
    for (int i = 0; i < 3; ++i) {
        writeFile(dir.path() + QStringLiteral("/f%1.ics").arg(i), oneEvent("E" + QByteArray::number(i), "20260303T120000Z"));
    }
    calendartest::StandInReader reader({"ok"}, 600);  // 600 ms of CPU a file
    CalendarFolderStore::Environment environment = berlin();
    environment.reader = reader.options();
    environment.budget.baseNs = 5'000'000'000;
    environment.slices.baseNs = 1'000'000'000;  // each file's slice: 1 s, more than a minute's 400 ms
    environment.allowance = {1'500'000'000, 400'000'000, 60'000'000'000, 0, 0};
    qint64 clock = 0;
    environment.clockNs = [&clock] { return clock; };
    CalendarFolderStore store(std::move(environment));
    int parsed = 0;
    int reads = 0;
    for (; reads < 10 && parsed < 3; ++reads) {
        store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr);
        if (reads > 0 && store.filesParsedLastRead() == 0) {
            EXPECT_EQ(store.readerRunsLastRead(), 0) << reads;  // waiting costs no reader
        }
        parsed += store.filesParsedLastRead();
        clock += 60'000'000'000;
    }
    EXPECT_EQ(parsed, 3) << reads;
    EXPECT_EQ(store.filesLeftOutLastRead(), 0);
}

// A file of many past single events (near the size bound) read before its recurring ones: nothing the
// ones before cost or count cuts the ones after, so every weekly meeting is listed. The reader's speed
// is not what is tested here (bench/calendar_cost.py many-past reads this file with the usual budget
// in the built app), so the file has all the time it needs.
TEST(CalendarFolderStore, ManyPastEventsLeaveEveryLaterMeetingListed) {
    QTemporaryDir dir;
    QByteArray body;
    for (int i = 0; i < 19000; ++i) {
        const QByteArray day = QDate(2020, 1, 1).addDays(i % 2000).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        body += "BEGIN:VEVENT\r\nUID:past-" + QByteArray::number(i) + "\r\nDTSTAMP:20200101T000000Z\r\nSUMMARY:Past " +
                QByteArray::number(i) + "\r\nLOCATION:Room " + QByteArray::number(i % 40) + "\r\nDTSTART:" + day +
                "T090000Z\r\nDTEND:" + day + "T093000Z\r\nDESCRIPTION:An ordinary meeting long past\r\nEND:VEVENT\r\n";
    }
    for (int i = 0; i < 40; ++i) {
        body += "BEGIN:VEVENT\r\nUID:weekly-" + QByteArray::number(i) + "\r\nSUMMARY:Weekly " + QByteArray::number(i) +
                "\r\nDTSTART:20250106T" + QByteArray::number(100000 + (i % 8) * 10000) +
                "Z\r\nDURATION:PT30M\r\nRRULE:FREQ=WEEKLY;BYDAY=" + (i % 2 ? "TU" : "TH") + "\r\nEND:VEVENT\r\n";
    }
    const QByteArray text = calendarText(body);
    ASSERT_GT(text.size(), 3 * 1024 * 1024);
    ASSERT_LT(text.size(), CalendarFolderStore::maxFileBytes);
    writeFile(dir.path() + QStringLiteral("/busy.ics"), text);
    CalendarFolderStore::Environment environment = berlin();
    environment.budget.perMiBNs = 60'000'000'000;
    environment.allowance = {600'000'000'000, 600'000'000'000, 60'000'000'000, 0, 0};  // and the whole calendar's too
    CalendarFolderStore store(std::move(environment));
    QSet<QString> meetings;
    for (const CalendarOccurrence& o :
         store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr)) {
        if (o.title.startsWith(QStringLiteral("Weekly"))) {
            meetings.insert(o.title);
        }
    }
    EXPECT_EQ(meetings.size(), 40);
}

namespace {

// A user's calendar of many weekly meetings, each with an occurrence in the coming week.
QByteArray weeklyCalendar(int series, const QByteArray& prefix = "Weekly ") {
    QByteArray body;
    for (int i = 0; i < series; ++i) {
        body += "BEGIN:VEVENT\r\nUID:w" + QByteArray::number(i) + "\r\nSUMMARY:" + prefix + QByteArray::number(i) +
                "\r\nDTSTART:20250106T" + QByteArray::number(100000 + (i % 8) * 10000) +
                "Z\r\nDURATION:PT30M\r\nLOCATION:Room " + QByteArray::number(i % 40) +
                "\r\nRRULE:FREQ=WEEKLY;BYDAY=" + (i % 2 ? "TU" : "TH") + "\r\nEND:VEVENT\r\n";
    }
    return calendarText(body);
}

} // namespace

// A file cut short at its first slice (a busy machine) has its next try as soon as the allowance
// holds what it is likely to cost (from how far it got), in the same read: not once the allowance
// is full again, which at its slow fill took minutes; and once the allowance holds too little, out
// of the retries' own. A reader that gets through four fifths of the file's events before its slice
// runs out (or answers nothing), then the whole file in its next try.
TEST(CalendarFolderStore, ACutFileIsReadAgainFromWhatTheAllowanceHolds) {
    struct Case {
        const char* name;
        qint64 burstNs;
        qint64 retriesNs;  // the retries' own allowance
        const char* firstRun = "events:480";
        qint64 sliceNs = 50'000'000;
    };
    const Case cases[] = {
        {"from what the allowance holds", 1'500'000'000, 0},
        {"from the retries' allowance once the allowance is spent", 200'000'000, 2'000'000'000},
        // Cut before it answered anything (as while libical parses a large file): a larger slice.
        {"nothing known of how far it got", 1'500'000'000, 0, "ok", 100'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeFile(dir.path() + QStringLiteral("/personal.ics"), weeklyCalendar(600));
        calendartest::StandInReader reader({c.firstRun, "ok"}, 150);  // 150 ms of CPU a file
        CalendarFolderStore::Environment environment = berlin();
        environment.reader = reader.options();
        environment.slices.baseNs = c.sliceNs;  // less than the file costs: it is cut
        environment.slices.perMiBNs = 0;
        environment.budget.baseNs = 5'000'000'000;  // all it may get: the whole burst
        environment.allowance = {c.burstNs, 50'000'000, 60'000'000'000, 0, 0};
        environment.retries = {c.retriesNs, c.retriesNs, 60'000'000'000, 0, 0};
        environment.clockNs = [] { return qint64(0); };  // no refill
        testsupport::LogCapture log;
        CalendarFolderStore store(std::move(environment));
        store.occurrences(dir.path(), now, CalendarFolderStore::windowEnd(now, "Europe/Berlin"), nullptr);
        EXPECT_EQ(store.filesParsedLastRead(), 1);
        EXPECT_EQ(store.filesWaitingLastRead(), 0);
        EXPECT_EQ(store.readerRunsLastRead(), 2);
        EXPECT_EQ(log.count(QStringLiteral("too costly")), 0);
    }
}

// What the reads gave is kept across starts: a new store over the same kept file lists every event
// at once without the reader (its first read runs none, whatever waits: it asks for the next read at
// once), reads again only a file that changed, and drops a kept file that does not hold, or belongs
// to another folder or zone, by reading the folder anew.
TEST(CalendarFolderStore, WhatTheReadsGaveIsKeptAcrossStarts) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/calendars");
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/personal.ics"), weeklyCalendar(40));
    writeFile(folder + QStringLiteral("/other.ics"), oneEvent("Other", "20260302T150000Z"));
    const QString kept = dir.path() + QStringLiteral("/") + QLatin1String(CalendarEventCache::fileName);
    const auto storeWith = [&](const QString& zone, const QString& reader = QString()) {
        CalendarFolderStore::Environment environment = berlin();
        environment.timeZone = [zone] { return zone; };
        environment.keptFile = kept;
        if (!reader.isEmpty()) {
            environment.reader.program = reader;  // a reader that can't start: nothing may need it
        }
        return std::make_unique<CalendarFolderStore>(std::move(environment));
    };
    const auto read = [&](CalendarFolderStore& store, Date at = now) {
        return describe(store.occurrences(folder, at, CalendarFolderStore::windowEnd(at, "Europe/Berlin"), nullptr));
    };
    QStringList first;
    {
        auto store = storeWith(QStringLiteral("Europe/Berlin"));
        first = read(*store);
        EXPECT_EQ(store->filesParsedLastRead(), 2);
    }
    ASSERT_EQ(first.size(), 41);
    ASSERT_TRUE(QFile::exists(kept));
    {
        testsupport::LogCapture log;
        auto store = storeWith(QStringLiteral("Europe/Berlin"), dir.path() + QStringLiteral("/no-reader"));
        EXPECT_EQ(read(*store), first);
        EXPECT_EQ(store->filesParsedLastRead(), 0);
        EXPECT_EQ(store->readerRunsLastRead(), 0);
        read(*store, now.adding(3600));  // the window moves on
        EXPECT_EQ(store->readerRunsLastRead(), 0);
        EXPECT_EQ(log.count(QStringLiteral("calendar reader")), 0);
    }
    {
        // A file changed since: what was kept is listed at once, and the next read asked for at once.
        writeFile(folder + QStringLiteral("/other.ics"), oneEvent("Later", "20260302T170000Z"));
        auto store = storeWith(QStringLiteral("Europe/Berlin"));
        const CalendarReadOutcome first = store->read({folder, now, nullptr});
        EXPECT_TRUE(first.readAgainSoon);
        EXPECT_EQ(store->readerRunsLastRead(), 0);
        EXPECT_FALSE(std::get<CalendarSnapshot>(first.value).events.empty());
        const CalendarReadOutcome second = store->read({folder, now, nullptr});
        EXPECT_FALSE(second.readAgainSoon);
        EXPECT_EQ(store->filesParsedLastRead(), 1);
    }
    struct Case {
        const char* name;
        std::function<void()> change;
        QString zone;
        int parsed;      // at the first read
        int parsedNext;  // at the one right after
    };
    const Case cases[] = {
        {"a file changed", [&] { writeFile(folder + QStringLiteral("/other.ics"), oneEvent("Moved", "20260302T160000Z")); },
         QStringLiteral("Europe/Berlin"), 0, 1},
        {"another zone", [] {}, QStringLiteral("America/Los_Angeles"), 2, 0},
        {"a kept file that does not hold", [&] { writeFile(kept, "{\"calendarEvents\":1}\nnot json\n"); },
         QStringLiteral("Europe/Berlin"), 2, 0},
        {"a kept file under a link", [&] {
             QFile::remove(kept);
             ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(kept).constData()), 0);
         },
         QStringLiteral("Europe/Berlin"), 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto store = storeWith(QStringLiteral("Europe/Berlin"));
            read(*store);  // what is kept now
        }
        c.change();
        auto store = storeWith(c.zone);
        EXPECT_EQ(read(*store).size(), 41);
        EXPECT_EQ(store->filesParsedLastRead(), c.parsed);
        const QStringList listed = read(*store);
        EXPECT_EQ(store->filesParsedLastRead(), c.parsedNext);
        EXPECT_EQ(listed.size(), 41);
    }
    QFileInfo link(kept);
    EXPECT_TRUE(link.isSymLink());  // never written through
}
