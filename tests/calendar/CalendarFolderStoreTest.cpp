#include "calendar/CalendarFolderStore.h"
#include "calendar/IcsEventReader.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kestrevane;

namespace {

Date utc(int y, int mo, int d, int h, int mi = 0) {
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

// Monday 2 March 2026, 10:00 UTC (11:00 in Berlin).
const Date now = utc(2026, 3, 2, 10);

CalendarFolderStore::Environment berlin() {
    return {[] { return QStringLiteral("en_US"); }, [] { return QStringLiteral("Europe/Berlin"); },
            QStringLiteral("me@example.org")};
}

// The fixture folder copied into a temporary one, with what cannot live in the repository beside
// it: a symbolic link to a good file, a file over 4 MiB and a calendar nested too deep.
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
        big.write(event + QByteArray(4 * 1024 * 1024, 'X') + QByteArrayLiteral("\r\nEND:VCALENDAR\r\n"));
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
    // plain-text file, the link, the file over 4 MiB and the calendar four levels deep.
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
    ASSERT_EQ(snapshot->events.size(), 3u);
    QStringList labels;
    for (const auto& event : snapshot->events) {
        labels.append(event.title + QLatin1Char('|') + event.location + QLatin1Char('|') +
                      QString(event.timeLabel).replace(QChar(0x202F), QLatin1Char(' ')) + QLatin1Char('|') +
                      QString::number(event.hue));
    }
    EXPECT_EQ(labels, (QStringList{"Deep work|Room 4|Now|0", "Reminder call||2:00 PM|1", "Standup||Tue|2"}));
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
    ASSERT_FALSE(secondly.occurrences.empty());
    EXPECT_LE(secondly.occurrences.size(), static_cast<std::size_t>(IcsEventReader::maxOccurrencesPerEvent));
    EXPECT_GE(*secondly.occurrences.front().start, now.adding(-1));
    // COUNT rules can't jump ahead; their budget bounds them.
    const auto counted = read("BEGIN:VEVENT\r\nSUMMARY:Tock\r\nDTSTART:19900101T000000Z\r\nDURATION:PT1S\r\n"
                              "RRULE:FREQ=SECONDLY;COUNT=2000000000\r\nEND:VEVENT\r\n");
    EXPECT_TRUE(counted.ok);
    // A moved instance replaces the one it moves; a daily rule with an EXDATE skips that day.
    const auto moved = read("BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Daily\r\nDTSTART:20260301T120000Z\r\nDURATION:PT1H\r\n"
                            "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20260303T120000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:d\r\nSUMMARY:Daily moved\r\nRECURRENCE-ID:20260304T120000Z\r\n"
                            "DTSTART:20260304T150000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n");
    EXPECT_EQ(describe(moved.occurrences),
              (QStringList{"Daily 02 12:00 02 13:00", "Daily 05 12:00 05 13:00", "Daily moved 04 15:00 04 16:00"}));
    // Not calendar files.
    EXPECT_FALSE(reader.read("garbage").ok);
    EXPECT_FALSE(reader.read(QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n\0\r\nEND:VCALENDAR\r\n", 40)).ok);
}
