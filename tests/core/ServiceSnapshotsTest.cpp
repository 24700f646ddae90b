/*
 * Checks the value types that carry AI usage, calendar and now-playing state: what their empty
 * values hold, whether equality notices a change in a nested or optional field, and which labels
 * they compute. Most tests build a base value or a table of cases, set the fields of a new value
 * for each case and compare the result with a literal. Time-dependent methods are handed their
 * moment, zone and locale as arguments, so expected texts do not depend on when or where the tests
 * run. The clock-locale test is different: it leaves the locale out and sets LC_ALL to steer the
 * result.
 */
#include "core/AIModelCost.h"
#include "core/AIPeriodComparison.h"
#include "core/AIProjectUsage.h"
#include "core/CalendarSnapshot.h"
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "core/NowPlayingSnapshot.h"

#include "ChangeDetection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <utility>
#include <vector>

using namespace kestrevane;
using testsupport::expectEachChangeIsSeen;

namespace {

// A moment given as UTC wall-clock text, "2024-03-15T10:00:00".
Date utc(const char* text)
{
    // Text without an offset is parsed as local time. Replacing the zone afterwards keeps the
    // wall-clock digits and moves the instant, so "10:00:00" means 10:00 UTC on a machine in any
    // zone. Converting to UTC instead would shift the digits by the local offset.
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone::utc());
    return Date::fromQDateTime(dateTime);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Empty values and equality

TEST(ServiceSnapshots, EmptyValuesHoldTheirDocumentedExceptions)
{
    const ClaudeSnapshot claude;
    EXPECT_EQ(claude.planLabel, QStringLiteral("LOCAL USAGE"));
    EXPECT_EQ(claude.costProvenance, AICostProvenance::unavailable);
    // The day count starts at 1, not 0, unlike the other fields checked here, which start absent,
    // false or empty.
    EXPECT_EQ(claude.elapsedDaysThisMonth, 1);
    EXPECT_FALSE(claude.scanComplete);
    EXPECT_TRUE(claude.sessionActivity.empty());

    const CodexSnapshot codex = CodexSnapshot::empty();
    // Window lengths are in minutes: 300 is 5 hours, and 10080 is 7 × 24 × 60, a full week.
    EXPECT_EQ(codex.sessionWindowMin, 300);
    EXPECT_EQ(codex.weeklyWindowMin, 10080);
    EXPECT_EQ(codex.elapsedDaysThisMonth, 1);
    EXPECT_EQ(codex.costProvenance, AICostProvenance::unavailable);
    EXPECT_TRUE(codex.planLabel.isEmpty());
    // Each optional date converts to whether it holds a value, so one date that is set makes the
    // whole expression true and fails the check.
    EXPECT_FALSE(codex.sessionResetAt || codex.weeklyResetAt || codex.lastEventAt || codex.limitEventAt);
    // The named empty value and a default-constructed one must stay interchangeable. A default
    // changed in just one of them shows up here.
    EXPECT_EQ(codex, CodexSnapshot{});

    const CalendarSnapshot calendar;
    EXPECT_EQ(calendar.authorization, CalendarAuthorization::notDetermined);
    EXPECT_FALSE(calendar.authorized);
    EXPECT_TRUE(calendar.events.empty());

    // A model without a price has no cost at all, which is distinct from a cost of 0.
    EXPECT_EQ(AIModelCost{}.provenance, AICostProvenance::unavailable);
    EXPECT_FALSE(AIModelCost{}.cost.has_value());
}

TEST(ServiceSnapshots, NowPlayingNamedValues)
{
    const NowPlayingSnapshot unavailable = NowPlayingSnapshot::unavailable();
    EXPECT_FALSE(unavailable.available);
    EXPECT_FALSE(unavailable.hasTrack);
    EXPECT_EQ(unavailable.volume, 0.5);
    EXPECT_FALSE(unavailable.artworkPNG.has_value());
    EXPECT_TRUE(unavailable.unavailableReason.isEmpty());

    const NowPlayingSnapshot nothing = NowPlayingSnapshot::nothingPlaying();
    EXPECT_TRUE(nothing.available);
    EXPECT_EQ(nothing.volume, 0.5);
    // Flipping the flag on a copy lets one equality check cover the remaining compared fields,
    // without listing them here.
    NowPlayingSnapshot nothingButUnavailable = nothing;
    nothingButUnavailable.available = false;
    EXPECT_EQ(nothingButUnavailable, unavailable); // the two differ only in `available`
}

TEST(ServiceSnapshots, EqualityNoticesNestedListsOptionalsAndLastFields)
{
    // The base values are picked so that the edits below really change something: no token count
    // is 5, the provenance is an estimate, and the project's own cost is left at its default.
    AIProjectUsage project;
    project.name = QStringLiteral("kestrevane");
    project.models = {AIModelCost{QStringLiteral("m"), QStringLiteral("Model"), {1, 2, 3, 4}, std::nullopt, 0.5,
                                  AICostProvenance::apiEquivalentEstimate}};

    ClaudeSnapshot claude;
    claude.projectUsage = {project};
    // There are 38 buckets, so index 37, which is edited below, is the last one. A comparison that
    // stopped early would miss it.
    claude.sessionActivity = std::vector<double>(38, 0.0);
    // Each entry pairs a label with an edit. The edits index straight into
    // projectUsage[0].models[0] and sessionActivity[37], so the base must hold those elements
    // before this call; an empty list would be read out of bounds.
    expectEachChangeIsSeen<ClaudeSnapshot>(claude, {
        {"a nested model's cache reads", [](ClaudeSnapshot& s) { s.projectUsage[0].models[0].tokens.cacheRead = 5; }},
        {"a nested model's recorded total", [](ClaudeSnapshot& s) { s.projectUsage[0].models[0].recordedTokens = 0.0; }},
        {"a nested model's provenance", [](ClaudeSnapshot& s) { s.projectUsage[0].models[0].provenance = AICostProvenance::providerReported; }},
        {"a project cost of 0 is not absent", [](ClaudeSnapshot& s) { s.projectUsage[0].cost = 0.0; }},
        {"one activity bucket", [](ClaudeSnapshot& s) { s.sessionActivity[37] = 1; }},
        {"a comparison's previous cost", [](ClaudeSnapshot& s) { s.comparisons.push_back({}); }},
        {"unpriced models", [](ClaudeSnapshot& s) { s.unpricedModels << QStringLiteral("x"); }},
        {"a model split colour", [](ClaudeSnapshot& s) { s.models.push_back({}); }},
        {"last field", [](ClaudeSnapshot& s) { s.elapsedDaysThisMonth = 2; }},
    });

    CodexSnapshot codex;
    // One task must exist because two edits below reach into tasks[0]. Its status and duration
    // differ from the values they assign: running becomes done, and 2m becomes 3m.
    codex.tasks = {CodexTask{QStringLiteral("fix"), CodexTask::Status::running, QStringLiteral("2m")}};
    // The reset-date edit stores a default Date in an empty optional. Equality therefore has to
    // tell "a date is present" from "no date", even when that date is a default one.
    expectEachChangeIsSeen<CodexSnapshot>(codex, {
        {"a task's status", [](CodexSnapshot& s) { s.tasks[0].status = CodexTask::Status::done; }},
        {"a task's duration", [](CodexSnapshot& s) { s.tasks[0].duration = QStringLiteral("3m"); }},
        {"a reset date", [](CodexSnapshot& s) { s.weeklyResetAt = Date{}; }},
        {"the stale flag", [](CodexSnapshot& s) { s.stale = true; }},
        {"last field", [](CodexSnapshot& s) { s.elapsedDaysThisMonth = 31; }},
    });

    AIPeriodComparison comparison;
    // Assigning a previous cost of 0.0 counts as a change because the default is not equal to 0.0:
    // no earlier cost and an earlier cost of zero are different facts.
    expectEachChangeIsSeen<AIPeriodComparison>(comparison, {
        {"previous cost", [](AIPeriodComparison& c) { c.previousCost = 0.0; }},
        {"previous label", [](AIPeriodComparison& c) { c.previousLabel = QStringLiteral("Yesterday"); }},
    });

    CalendarSnapshot calendar;
    // A single default event is enough, since the edits change its end, hue and all-day flag one
    // at a time through events[0].
    calendar.events = {CalendarSnapshot::Event{}};
    expectEachChangeIsSeen<CalendarSnapshot>(calendar, {
        {"an event's end", [](CalendarSnapshot& s) { s.events[0].end = Date{}; }},
        {"an event's hue", [](CalendarSnapshot& s) { s.events[0].hue = 2; }},
        {"an event's all-day flag", [](CalendarSnapshot& s) { s.events[0].isAllDay = true; }},
        {"authorization", [](CalendarSnapshot& s) { s.authorization = CalendarAuthorization::denied; }},
    });

    NowPlayingSnapshot track = NowPlayingSnapshot::nothingPlaying();
    track.positionSec = 12.0;
    // Positions are compared exactly, with no tolerance: 12.0 against 12.000001 is a difference.
    // Likewise an optional holding an empty byte array differs from an optional holding nothing.
    expectEachChangeIsSeen<NowPlayingSnapshot>(track, {
        {"empty artwork is not absent artwork", [](NowPlayingSnapshot& s) { s.artworkPNG = QByteArray(); }},
        {"a position moved by any amount", [](NowPlayingSnapshot& s) { s.positionSec = 12.000001; }},
        {"volume", [](NowPlayingSnapshot& s) { s.volume = 0.51; }},
        {"last field", [](NowPlayingSnapshot& s) { s.unavailableReason = QStringLiteral("denied"); }},
    });
    NowPlayingSnapshot withArt = track;
    // The explicit length fixes the array at four bytes. The two arrays are built separately, so
    // the equality below has to come from their content and not from one shared buffer.
    withArt.artworkPNG = QByteArray("\x89PNG", 4);
    NowPlayingSnapshot sameArt = track;
    sameArt.artworkPNG = QByteArray("\x89PNG", 4);
    EXPECT_EQ(withArt, sameArt);
    // Adding a zero byte makes the length 5. A comparison that treated the bytes as a C string
    // would stop at the zero and call the two equal.
    sameArt.artworkPNG->append('\0');
    EXPECT_NE(withArt, sameArt);
}

TEST(ServiceSnapshots, TextEnumerationsRoundTripAndRejectUnknownText)
{
    const std::pair<AICostProvenance, const char*> provenances[] = {
        {AICostProvenance::apiEquivalentEstimate, "apiEquivalentEstimate"},
        {AICostProvenance::providerReported, "providerReported"},
        {AICostProvenance::unavailable, "unavailable"},
    };
    // Each pair is checked in both directions, so a spelling changed on one side alone is caught.
    // Comparing the parsed optional with a plain value also fails when parsing returned nothing.
    for (const auto& [provenance, text] : provenances) {
        EXPECT_EQ(rawValue(provenance), QString::fromLatin1(text));
        EXPECT_EQ(aiCostProvenanceFromRawValue(QString::fromLatin1(text)), provenance);
    }
    const std::pair<CodexTask::Status, const char*> statuses[] = {
        {CodexTask::Status::running, "running"},
        {CodexTask::Status::queued, "queued"},
        {CodexTask::Status::done, "done"},
    };
    for (const auto& [status, text] : statuses) {
        EXPECT_EQ(rawValue(status), QString::fromLatin1(text));
        EXPECT_EQ(CodexTask::statusFromRawValue(QString::fromLatin1(text)), status);
    }
    // Matching is exact. The list tries empty text, a wrong capital, a fragment of a name and a
    // trailing space, so neither case folding nor trimming may be added. Every text goes through
    // both parsers.
    for (const char* bad : {"", "Unavailable", "estimate", "Done", "running "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(aiCostProvenanceFromRawValue(QString::fromLatin1(bad)).has_value());
        EXPECT_FALSE(CodexTask::statusFromRawValue(QString::fromLatin1(bad)).has_value());
    }
}

// ---------------------------------------------------------------------------------------------
// Codex limit window

TEST(ServiceSnapshots, LimitWindowLabel)
{
    struct Case {
        bool weekly;
        int sessionMinutes;
        const char* expected;
    };
    // The pairs straddle each boundary. Below 1440 minutes (one day) the label is session, from
    // 1440 daily, from 10080 (7 days) weekly and from 40320 (28 days) monthly. Zero and negative
    // lengths fall into session. With the weekly flag set the length is ignored, so 40320 gives
    // weekly and not monthly.
    const Case cases[] = {
        {false, 300, "session"},  {false, 1439, "session"}, {false, 1440, "daily"},
        {false, 10079, "daily"},  {false, 10080, "weekly"}, {false, 40319, "weekly"},
        {false, 40320, "monthly"}, {false, 0, "session"},   {false, -5, "session"},
        {true, 300, "weekly"},    {true, 40320, "weekly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sessionMinutes);
        CodexSnapshot codex;
        codex.hasWeeklyLimit = c.weekly;
        codex.sessionWindowMin = c.sessionMinutes;
        EXPECT_EQ(codex.limitWindowLabel(), QString::fromLatin1(c.expected));
    }
}

TEST(ServiceSnapshots, WindowStateEquality)
{
    using W = CodexSnapshot::WindowState;
    // A reset state carries its date as part of its identity: 100 and 100.5 are different states.
    EXPECT_EQ(W::resetSince(Date{100}), W::resetSince(Date{100}));
    EXPECT_NE(W::resetSince(Date{100}), W::resetSince(Date{100.5}));
    // A reset at date zero is still a reset. Equality must not look at the date alone and take
    // zero for "no date".
    EXPECT_NE(W::resetSince(Date{0}), W::current());
    EXPECT_NE(W::current(), W::stale());
    EXPECT_EQ(W::stale(), W::stale());
    EXPECT_EQ(W::resetSince(Date{100}).resetAt(), Date{100});
    EXPECT_FALSE(W::current().resetAt().has_value());
}

TEST(ServiceSnapshots, WindowStateAtAMoment)
{
    using W = CodexSnapshot::WindowState;
    // The moment is passed in as a plain number, so the cases can sit exactly on it or a
    // thousandth beside it.
    const Date now{1000};
    struct Case {
        const char* what;
        bool weekly;
        std::optional<Date> sessionReset;
        std::optional<Date> weeklyReset;
        bool stale;
        W expected;
    };
    // The weekly flag picks which reset date counts, and the other is ignored. If that date is at
    // or before now, the state is a reset, even when the snapshot is stale: reset 400 with stale
    // set gives resetSince(400). Otherwise stale decides between stale and current. Equality
    // belongs to the past side: 1000 is a reset, 1000.001 is still ahead.
    const Case cases[] = {
        {"reset exactly now", false, Date{1000}, std::nullopt, false, W::resetSince(Date{1000})},
        {"reset in the past", false, Date{400}, std::nullopt, true, W::resetSince(Date{400})},
        {"reset still ahead", false, Date{1000.001}, std::nullopt, false, W::current()},
        {"reset ahead, stale", false, Date{2000}, std::nullopt, true, W::stale()},
        {"no reset date, stale", false, std::nullopt, std::nullopt, true, W::stale()},
        {"no reset date", false, std::nullopt, std::nullopt, false, W::current()},
        {"weekly window ignores the session reset", true, Date{400}, std::nullopt, false, W::current()},
        {"weekly window uses its own reset", true, Date{2000}, Date{900}, false, W::resetSince(Date{900})},
        {"session window ignores the weekly reset", false, std::nullopt, Date{900}, false, W::current()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new snapshot for each case keeps a reset date from an earlier row out of the next one.
        CodexSnapshot codex;
        codex.hasWeeklyLimit = c.weekly;
        codex.sessionResetAt = c.sessionReset;
        codex.weeklyResetAt = c.weeklyReset;
        codex.stale = c.stale;
        EXPECT_EQ(codex.windowState(now), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Calendar event time label

namespace {
// ICU separates the time from AM and PM with a narrow no-break space; tests write a plain one.
QString plainSpaces(QString text) { return text.replace(QChar(0x202F), QLatin1Char(' ')); }
} // namespace

TEST(ServiceSnapshots, EventTimeLabel)
{
    // Passing the locale keeps the expected AM/PM texts and the English day and month names
    // independent of the environment.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone zone = QTimeZone::utc();
    const Date now = utc("2024-03-15T10:00:00"); // a Friday

    struct Case {
        const char* what;
        std::optional<Date> start;
        std::optional<Date> end;
        bool allDay;
        QString expected;
    };
    // An event is running from its start up to, but not including, its end; without an end it is
    // not running. Otherwise days are counted from Friday 15 March: today or earlier gives the
    // bare time, 1 gives Tomorrow, 2 to 6 the weekday, and 7 or more the date. Day 7 is a Friday
    // again, so a weekday name would be ambiguous. All-day events keep their day wording even
    // while running, so "Now" is not used for them.
    const Case cases[] = {
        {"no start: the stored label", std::nullopt, std::nullopt, false, QStringLiteral("stored")},
        {"running across midnight", utc("2024-03-14T22:00:00"), utc("2024-03-15T11:00:00"), false, QStringLiteral("Now")},
        {"starting exactly now", utc("2024-03-15T10:00:00"), utc("2024-03-15T10:30:00"), false, QStringLiteral("Now")},
        {"ending exactly now", utc("2024-03-15T09:00:00"), utc("2024-03-15T10:00:00"), false, QStringLiteral("9:00 AM")},
        {"later today", utc("2024-03-15T16:00:00"), utc("2024-03-15T17:00:00"), false, QStringLiteral("4:00 PM")},
        {"no end, started: not running", utc("2024-03-15T09:30:00"), std::nullopt, false, QStringLiteral("9:30 AM")},
        {"started yesterday, over", utc("2024-03-14T09:30:00"), utc("2024-03-14T10:00:00"), false, QStringLiteral("9:30 AM")},
        {"tomorrow", utc("2024-03-16T09:30:00"), std::nullopt, false, QStringLiteral("Tomorrow 9:30 AM")},
        {"in six days", utc("2024-03-21T09:30:00"), std::nullopt, false, QStringLiteral("Thu 9:30 AM")},
        {"in seven days", utc("2024-03-22T09:30:00"), std::nullopt, false, QStringLiteral("Mar 22")},
        {"eight days ahead", utc("2024-03-23T09:30:00"), std::nullopt, false, QStringLiteral("Mar 23")},
        {"all day today, running", utc("2024-03-15T00:00:00"), utc("2024-03-16T00:00:00"), true,
         QStringLiteral("Today · all day")},
        {"all day tomorrow", utc("2024-03-16T00:00:00"), utc("2024-03-17T00:00:00"), true,
         QStringLiteral("Tomorrow · all day")},
        {"all day in three days", utc("2024-03-18T00:00:00"), std::nullopt, true, QStringLiteral("Mon · all day")},
        {"all day next month", utc("2024-04-02T00:00:00"), std::nullopt, true, QStringLiteral("Apr 2 · all day")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalendarSnapshot::Event event;
        // The stored label is set in every case but expected in just the one without a start, so a
        // computed label that wrongly falls back to it is visible.
        event.timeLabel = QStringLiteral("stored");
        event.start = c.start;
        event.end = c.end;
        event.isAllDay = c.allDay;
        // Only the computed text is normalised, because the expected texts are already written
        // with plain spaces.
        EXPECT_EQ(plainSpaces(event.timeLabelAt(now, zone, english)), c.expected);
    }
}

TEST(ServiceSnapshots, EventTimeLabelCountsDaysInTheGivenZone)
{
    // 23:30 UTC on Friday is already Saturday 00:30 in Berlin; an event at 09:00 UTC on Saturday
    // is "today" there but "tomorrow" in UTC.
    const Date now = utc("2024-03-15T23:30:00");
    CalendarSnapshot::Event event;
    event.start = utc("2024-03-16T09:00:00");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The zone changes both parts of the label. Berlin is one hour ahead of UTC on this date, so
    // the clock reads 10:00 instead of 9:00, and the day count drops from 1 to 0, which removes
    // "Tomorrow".
    EXPECT_EQ(plainSpaces(event.timeLabelAt(now, QTimeZone("Europe/Berlin"), english)), QStringLiteral("10:00 AM"));
    EXPECT_EQ(plainSpaces(event.timeLabelAt(now, QTimeZone::utc(), english)), QStringLiteral("Tomorrow 9:00 AM"));
}

// Without a locale given, the clock's, as the clock reads it from the environment (C: ICU's POSIX
// locale, not Qt's "16:00:00"): the short time without seconds, the locale's weekday and its
// day-and-month. A locale given is used as it is.
TEST(ServiceSnapshots, EventTimeLabelFollowsTheClockLocale)
{
    const Date now = utc("2024-03-15T10:00:00");
    struct Case {
        const char* lcAll;
        QString later;     // 16:00 today
        QString weekday;   // Monday 09:30
        QString farDate;   // 25 March
    };
    // Each row covers the three shapes of label: time alone, weekday with time, and date. The
    // 12-hour or 24-hour clock, the leading zero in "09:30" and the order of day and month all
    // come from the locale.
    const Case cases[] = {
        {"C", "4:00 PM", "Mon 9:30 AM", "Mar 25"},
        {"en_US.UTF-8", "4:00 PM", "Mon 9:30 AM", "Mar 25"},
        {"en_GB.UTF-8", "16:00", "Mon 09:30", "25 Mar"},
        {"de_DE.UTF-8", "16:00", "Mo 09:30", QString::fromUtf8("25. März")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcAll);
        // LC_ALL has to be in place before the label calls below, because the locale is taken from
        // the environment when none is passed.
        const testsupport::ScopedEnv locale("LC_ALL", QString::fromLatin1(c.lcAll));
        // The locale argument is left out on purpose; passing one would bypass the environment
        // lookup under test.
        const auto label = [&](const char* start) {
            CalendarSnapshot::Event event;
            event.start = utc(start);
            return plainSpaces(event.timeLabelAt(now, QTimeZone::utc()));
        };
        EXPECT_EQ(label("2024-03-15T16:00:00"), c.later);
        // Monday 18 March is 3 days after now and gets a weekday; 25 March is 10 days after and
        // gets a date.
        EXPECT_EQ(label("2024-03-18T09:30:00"), c.weekday);
        EXPECT_EQ(label("2024-03-25T09:30:00"), c.farDate);
    }
    CalendarSnapshot::Event event;
    event.start = utc("2024-03-25T09:30:00");
    // An explicit locale wins over the environment. The result has no time and no spaces, so it is
    // compared without normalising.
    EXPECT_EQ(event.timeLabelAt(now, QTimeZone::utc(), QLocale(QLocale::Japanese, QLocale::Japan)),
              QString::fromUtf8("3月25日"));
}
