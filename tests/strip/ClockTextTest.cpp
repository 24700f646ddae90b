// Clock text per layout, seconds and AM/PM in four locales, as ICU 72 writes them.
#include "core/ClockFormatters.h"
#include "strip/ClockText.h"
#include "strip/StripTestInputs.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace kestrevane {
namespace {

// Thursday 5 March 2026, 09:41:05 UTC, and twelve hours later.
Date morning() { return Date::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 41, 5), QTimeZone::utc())); }
// 21:41:05 UTC, still the same Thursday in UTC. A 12-hour locale without its marker writes it just
// like the morning, while a 24-hour one shows 21.
Date evening() { return morning().adding(12 * 3600); }

// Both flags are plain bools, so swapped arguments would still compile: seconds comes first, AM/PM
// second.
ClockSettings settings(ClockLayout layout, bool seconds, bool ampm) { return ClockSettings{layout, seconds, ampm}; }

TEST(ClockText, TimePartFollowsSecondsAndAMPMPerLocale) {
    struct Case {
        const char* locale;
        Date date;
        bool seconds;
        bool ampm;
        // A QString, because the expected texts hold U+202F and Hangul, which Latin-1 can't carry.
        // The locale names are plain ASCII, so fromLatin1 is enough for them.
        QString time;
    };
    const Case cases[] = {
        // en_US puts U+202F before the marker; without AM/PM nothing is left behind.
        {"en_US", morning(), false, true, QStringLiteral("9:41\u202FAM")},
        {"en_US", morning(), true, true, QStringLiteral("9:41:05\u202FAM")},
        {"en_US", morning(), false, false, QStringLiteral("9:41")},
        {"en_US", morning(), true, false, QStringLiteral("9:41:05")},
        {"en_US", evening(), false, true, QStringLiteral("9:41\u202FPM")},
        {"en_US", evening(), true, false, QStringLiteral("9:41:05")},
        // 24-hour locales: the AM/PM setting changes nothing.
        {"en_GB", morning(), false, true, QStringLiteral("09:41")},
        {"en_GB", morning(), false, false, QStringLiteral("09:41")},
        {"en_GB", evening(), true, true, QStringLiteral("21:41:05")},
        {"en_GB", evening(), true, false, QStringLiteral("21:41:05")},
        {"de_DE", morning(), false, true, QStringLiteral("09:41")},
        {"de_DE", evening(), true, false, QStringLiteral("21:41:05")},
        // ko_KR writes the marker before the time; dropping it leaves no leading space.
        {"ko_KR", morning(), false, true, QStringLiteral("\uC624\uC804 9:41")},
        {"ko_KR", morning(), false, false, QStringLiteral("9:41")},
        {"ko_KR", evening(), true, true, QStringLiteral("\uC624\uD6C4 9:41:05")},
        {"ko_KR", evening(), true, false, QStringLiteral("9:41:05")},
    };
    for (const Case& c : cases) {
        const ClockParts parts =
            clockTextParts(c.date, settings(ClockLayout::time, c.seconds, c.ampm), QString::fromLatin1(c.locale), utc);
        EXPECT_EQ(parts.time, c.time) << c.locale << " seconds " << c.seconds << " ampm " << c.ampm;
        // The time layout has no date at all, which is reported as nullopt and not as an empty
        // string.
        EXPECT_EQ(parts.date, std::nullopt) << c.locale;
    }
}

// Runs both stages in turn: clockTextParts formats the time and the date for the locale, then
// composeClockText arranges them. For en_US and dateTime the parts "5 Thu" and "9:41 AM" become
// one line with a middle dot between them, while the other one-line layouts that show both use a
// plain space.
TEST(ClockText, EveryLayoutComposesItsLinesPerLocale) {
    struct Case {
        const char* locale;
        ClockLayout layout;
        QString line1;
        // nullopt stands for a layout with a single line, which differs from a second line that is
        // there but empty.
        std::optional<QString> line2;
    };
    const QString usTime = QStringLiteral("9:41\u202FAM");
    const QString koTime = QStringLiteral("\uC624\uC804 9:41");
    // Word order and punctuation belong to the locale data, so a different ICU release may call
    // for new texts here. German, for example, writes "Do" for the weekday alone but "Do.," before
    // a day number.
    const Case cases[] = {
        {"en_US", ClockLayout::time, usTime, std::nullopt},
        {"en_US", ClockLayout::dayTime, QStringLiteral("Thu ") + usTime, std::nullopt},
        {"en_US", ClockLayout::dateTime, QStringLiteral("5 Thu \u00B7 ") + usTime, std::nullopt},
        {"en_US", ClockLayout::fullDateTime, QStringLiteral("Thu, Mar 5 ") + usTime, std::nullopt},
        {"en_US", ClockLayout::numericDateTime, QStringLiteral("3/5 ") + usTime, std::nullopt},
        {"en_US", ClockLayout::stacked, usTime, QStringLiteral("Thu, Mar 5")},
        {"en_US", ClockLayout::dateOnly, QStringLiteral("Thu, Mar 5"), std::nullopt},
        {"en_GB", ClockLayout::time, QStringLiteral("09:41"), std::nullopt},
        {"en_GB", ClockLayout::dayTime, QStringLiteral("Thu 09:41"), std::nullopt},
        {"en_GB", ClockLayout::dateTime, QStringLiteral("Thu 5 \u00B7 09:41"), std::nullopt},
        {"en_GB", ClockLayout::fullDateTime, QStringLiteral("Thu, 5 Mar 09:41"), std::nullopt},
        {"en_GB", ClockLayout::numericDateTime, QStringLiteral("05/03 09:41"), std::nullopt},
        {"en_GB", ClockLayout::stacked, QStringLiteral("09:41"), QStringLiteral("Thu, 5 Mar")},
        {"en_GB", ClockLayout::dateOnly, QStringLiteral("Thu, 5 Mar"), std::nullopt},
        {"de_DE", ClockLayout::time, QStringLiteral("09:41"), std::nullopt},
        {"de_DE", ClockLayout::dayTime, QStringLiteral("Do 09:41"), std::nullopt},
        {"de_DE", ClockLayout::dateTime, QStringLiteral("Do., 5. \u00B7 09:41"), std::nullopt},
        {"de_DE", ClockLayout::fullDateTime, QStringLiteral("Do., 5. M\u00E4rz 09:41"), std::nullopt},
        {"de_DE", ClockLayout::numericDateTime, QStringLiteral("5.3. 09:41"), std::nullopt},
        {"de_DE", ClockLayout::stacked, QStringLiteral("09:41"), QStringLiteral("Do., 5. M\u00E4rz")},
        {"de_DE", ClockLayout::dateOnly, QStringLiteral("Do., 5. M\u00E4rz"), std::nullopt},
        {"ko_KR", ClockLayout::time, koTime, std::nullopt},
        {"ko_KR", ClockLayout::dayTime, QStringLiteral("\uBAA9 ") + koTime, std::nullopt},
        {"ko_KR", ClockLayout::dateTime, QStringLiteral("5\uC77C (\uBAA9) \u00B7 ") + koTime, std::nullopt},
        {"ko_KR", ClockLayout::fullDateTime, QStringLiteral("3\uC6D4 5\uC77C (\uBAA9) ") + koTime, std::nullopt},
        {"ko_KR", ClockLayout::numericDateTime, QStringLiteral("3. 5. ") + koTime, std::nullopt},
        {"ko_KR", ClockLayout::stacked, koTime, QStringLiteral("3\uC6D4 5\uC77C (\uBAA9)")},
        {"ko_KR", ClockLayout::dateOnly, QStringLiteral("3\uC6D4 5\uC77C (\uBAA9)"), std::nullopt},
    };
    for (const Case& c : cases) {
        // Seconds are off and AM/PM is on for every row, so within a locale only the date part and
        // its placement vary. The AM/PM flag has no effect on the en_GB and de_DE rows.
        const ClockParts parts = clockTextParts(morning(), settings(c.layout, false, true), QString::fromLatin1(c.locale), utc);
        const ClockLines lines = composeClockText(c.layout, parts.time, parts.date);
        EXPECT_EQ(lines.line1, c.line1) << c.locale << " " << rawValue(c.layout).toStdString();
        EXPECT_EQ(lines.line2, c.line2) << c.locale << " " << rawValue(c.layout).toStdString();
    }
}

// The time is formatted even though this layout drops it in composition. Asking for seconds
// changes that time to 9:41:05 and leaves the date text as it was.
TEST(ClockText, DateOnlyStillComputesTheTimeAndSecondsNeverReachTheDate) {
    const ClockParts parts = clockTextParts(morning(), settings(ClockLayout::dateOnly, true, false), QStringLiteral("en_US"), utc);
    EXPECT_EQ(parts.time, QStringLiteral("9:41:05"));
    // The parentheses around ClockLines are needed: EXPECT_EQ is a macro, and the comma inside the
    // braces would otherwise split the argument in two.
    EXPECT_EQ(composeClockText(ClockLayout::dateOnly, parts.time, parts.date), (ClockLines{QStringLiteral("Thu, Mar 5"), std::nullopt}));
}

TEST(ClockText, CompositionTakesAnAbsentDateAsEmpty) {
    const QString time = QStringLiteral("9:41");
    EXPECT_EQ(composeClockText(ClockLayout::dateOnly, time, std::nullopt), (ClockLines{QString(), std::nullopt}));
    // The separator stays when the date is missing, so the line begins with a space. Composition
    // joins the parts as they come and trims nothing.
    EXPECT_EQ(composeClockText(ClockLayout::dateTime, time, std::nullopt), (ClockLines{QStringLiteral(" \u00B7 9:41"), std::nullopt}));
    // Stacked keeps its second line, now empty, so the number of lines depends on the layout and
    // not on whether a date was given.
    EXPECT_EQ(composeClockText(ClockLayout::stacked, time, std::nullopt), (ClockLines{time, QString()}));
    // The reverse case: a date handed to a layout that shows none is ignored.
    EXPECT_EQ(composeClockText(ClockLayout::time, time, QStringLiteral("Thu")), (ClockLines{time, std::nullopt}));
}

TEST(ClockText, FormatsInTheGivenZoneAndFallsBackToTheHostForAnUnknownOne) {
    // dayTime yields both an hour and a weekday, so one settings value serves to check the shift
    // in time and the shift in day. In Tokyo, 21:41 UTC plus nine hours is 6:41 on Friday.
    const ClockSettings s = settings(ClockLayout::dayTime, false, true);
    const QString us = QStringLiteral("en_US");
    // CET in March is UTC+1; New York is UTC−5 until the 8th.
    EXPECT_EQ(clockTextParts(morning(), s, QStringLiteral("de_DE"), QStringLiteral("Europe/Berlin")).time, QStringLiteral("10:41"));
    // 9:41 less five hours is 4:41. A sample date after the change to summer time on the 8th would
    // read 5:41 instead.
    EXPECT_EQ(clockTextParts(morning(), s, us, QStringLiteral("America/New_York")).time, QStringLiteral("4:41\u202FAM"));
    // Late evening in Tokyo is already Friday.
    EXPECT_EQ(clockTextParts(evening(), s, us, QStringLiteral("Asia/Tokyo")).date, QStringLiteral("Fri"));
    // The test main pins the host zone to UTC.
    EXPECT_EQ(clockTextParts(morning(), s, us, QStringLiteral("Not/AZone")).time, QStringLiteral("9:41\u202FAM"));
}

// The variables hold different locales, so each result shows which one was used: LC_ALL comes
// first, then LC_TIME, then LANG. A variable given a null string here has to be passed over.
TEST(ClockText, CurrentLocaleComesFromTheEnvironmentInItsOrder) {
    testsupport::ScopedEnv all("LC_ALL", QString());
    testsupport::ScopedEnv time("LC_TIME", QStringLiteral("de_DE.UTF-8"));
    testsupport::ScopedEnv lang("LANG", QStringLiteral("ko_KR.UTF-8"));
    EXPECT_EQ(currentClockLocale(), QStringLiteral("de_DE"));
    {
        // Holds only within this block; the ko_KR result further down depends on LC_ALL being out
        // of the way again. The codeset and the modifier are both cut off, leaving en_GB.
        testsupport::ScopedEnv allSet("LC_ALL", QStringLiteral("en_GB.UTF-8@euro"));
        EXPECT_EQ(currentClockLocale(), QStringLiteral("en_GB"));
        // Called without a locale or zone, so both come from the surroundings. The leading zero in
        // 09:41 shows that en_GB was picked up.
        EXPECT_EQ(clockTextParts(morning(), settings(ClockLayout::time, false, true)).time, QStringLiteral("09:41"));
    }
    testsupport::ScopedEnv noTime("LC_TIME", QString());
    EXPECT_EQ(currentClockLocale(), QStringLiteral("ko_KR"));
    // The plain C locale has no language of its own and is mapped to the name ICU uses for it.
    testsupport::ScopedEnv posix("LANG", QStringLiteral("C.UTF-8"));
    EXPECT_EQ(currentClockLocale(), QStringLiteral("en_US_POSIX"));
}

// Asks about the locale's own habit, whatever the AM/PM setting says: en_US counts as 12-hour even
// when its marker is left out.
TEST(ClockText, TwelveHourClockTest) {
    struct Case {
        const char* locale;
        bool twelve;
    };
    // de_DE's "HH 'Uhr'" has an "a" only inside quotes; an unknown locale falls back to root.
    const Case cases[] = {{"en_US", true}, {"ko_KR", true}, {"en_GB", false}, {"de_DE", false},
                          {"fr_FR", false}, {"xx_YY", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(uses12HourClock(QString::fromLatin1(c.locale)), c.twelve) << c.locale;
    }
}

// Titles are matched by position, so this list needs one entry for each of allClockLayouts, in the
// same order. The loop takes its bound from allClockLayouts alone, so a new layout needs its title
// added here too.
TEST(ClockText, LayoutTitles) {
    const QString titles[] = {QStringLiteral("Time"),         QStringLiteral("Day and time"), QStringLiteral("Date and time"),
                              QStringLiteral("Full date"),    QStringLiteral("Numeric date"), QStringLiteral("Stacked"),
                              QStringLiteral("Date only")};
    for (std::size_t i = 0; i < allClockLayouts.size(); ++i) {
        EXPECT_EQ(title(allClockLayouts[i]), titles[i]);
    }
}

} // namespace
} // namespace kestrevane
