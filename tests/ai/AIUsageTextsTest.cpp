// Countdowns, dates, the session pace line, token counts, dollar amounts, day labels, insights
// and the selected project.
#include "ai/AIUsageTexts.h"
#include "LocalDate.h"
#include "support/NonFinite.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

// A local wall-clock time in the current TZ.
} // namespace

// The countdown takes two instants and shows its two largest units: days with hours, hours with
// minutes, or minutes with seconds padded to two digits.
TEST(AIUsageTexts, Countdown) {
    const Date now = local(2026, 3, 14, 10, 0, 0);
    struct Case {
        double seconds;
        QString text;
    };
    // Smaller units are cut off, never rounded up: 90061 s is 1 d 1 h 1 min 1 s and reads 1d 1h,
    // and 86399.9 s stays at 23h 59m. A past date stops at zero. 400000000 s is about 4629 days
    // and is held at 3650d 0h, while an infinite or NaN span reads as zero rather than as that
    // ceiling.
    const Case cases[] = {
        {90061, QStringLiteral("1d 1h")},     {3725, QStringLiteral("1h 2m")},
        {86399.9, QStringLiteral("23h 59m")}, {65, QStringLiteral("1m 05s")},
        {1, QStringLiteral("0m 01s")},        {86400, QStringLiteral("1d 0h")},
        {3599.9, QStringLiteral("59m 59s")},  {-30, QStringLiteral("0m 00s")},
        {400000000, QStringLiteral("3650d 0h")}, {infinity, QStringLiteral("0m 00s")},
        {notANumber, QStringLiteral("0m 00s")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AICalc::countdownText(now.adding(c.seconds), now), c.text) << c.seconds;
    }
    // No date at all must stay distinguishable from a date already passed, which reads 0m 00s.
    EXPECT_EQ(AICalc::countdownText(std::nullopt, now), QStringLiteral("n/a"));
}

TEST(AIUsageTexts, DatesAreEnglishInTheCurrentZone) {
    // The instant is fixed in UTC, but the texts below are formatted in the current zone, so 4:35
    // PM holds only where that zone is at UTC on this date. The test relies on its environment for
    // that.
    const Date date = Date::fromQDateTime(QDateTime(QDate(2026, 3, 7), QTime(16, 35, 0), QTimeZone::utc()));
    // Whatever the clock locale, the AI texts stay in English.
    testsupport::ScopedEnv lang("LC_ALL", QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(AICalc::formatDate(date, QStringLiteral("h:mm a")), QStringLiteral("4:35 PM"));
    EXPECT_EQ(AICalc::formatDate(date, QStringLiteral("EEE h:mm a")), QStringLiteral("Sat 4:35 PM"));
    EXPECT_EQ(AICalc::formatDate(date, QStringLiteral("MMM d")), QStringLiteral("Mar 7"));
    EXPECT_EQ(AICalc::formatDate(date, QStringLiteral("LLLL")), QStringLiteral("March"));
    {
        // The cached formatter follows a change of zone.
        testsupport::ScopedTimeZone tokyo("Asia/Tokyo");
        // 16:35 UTC is 01:35 the next day at UTC+9, so the weekday has to move along with the
        // hour.
        EXPECT_EQ(AICalc::formatDate(date, QStringLiteral("EEE h:mm a")), QStringLiteral("Sun 1:35 AM"));
    }
    // Leaving the block ends the Tokyo override, so a formatter still holding that zone would fail
    // here.
    EXPECT_EQ(AICalc::formatDate(date, QStringLiteral("EEE h:mm a")), QStringLiteral("Sat 4:35 PM"));
}

TEST(AIUsageTexts, SessionPace) {
    const Date now = local(2026, 3, 14, 14, 35, 0);
    // Used 80 %, 10 %/h, reset in 3 h: projected 110, the cap is hit two hours from now.
    const auto hit = AICalc::sessionPaceText(now.adding(3 * 3600), now, 300, 80, 10);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->warning);
    EXPECT_EQ(hit->text, QStringLiteral("On pace to hit the session cap \u2248 4:35 PM \u2014 before reset"));

    // A hit after midnight names the weekday.
    const Date late = local(2026, 3, 16, 23, 10, 0);
    // The same two hours counted from Monday 23:10 end on Tuesday at 1:10 AM, still ahead of the
    // reset at 4:10 AM.
    const auto nextDay = AICalc::sessionPaceText(late.adding(5 * 3600), late, 300, 80, 10);
    ASSERT_TRUE(nextDay);
    EXPECT_EQ(nextDay->text, QStringLiteral("On pace to hit the session cap \u2248 Tue 1:10 AM \u2014 before reset"));

    struct Clear {
        double used;
        double burn;
        double hours;
        QString percent;
    };
    // The projection is used + burn * hours: 20 + 5 * 2 = 30, and 40 + 0.25 * 2 = 40.5 is rounded
    // to 41. 99 + 0.3 * 2 = 99.6 would round to 100 and contradict "under the cap", so it is shown
    // as 99.
    const Clear clears[] = {{20, 5, 2, QStringLiteral("30")}, {40, 0.25, 2, QStringLiteral("41")},
                            {99, 0.3, 2, QStringLiteral("99")}};
    for (const Clear& c : clears) {
        const auto pace = AICalc::sessionPaceText(now.adding(c.hours * 3600), now, 300, c.used, c.burn);
        ASSERT_TRUE(pace) << c.used;
        EXPECT_FALSE(pace->warning);
        EXPECT_EQ(pace->text, QStringLiteral("On pace to clear this window at ") + c.percent +
                                  QStringLiteral("% \u2014 under the cap"));
    }

    // At or over the cap the hit lies in the past: the line says the cap is reached instead of
    // naming a time already gone; a reset already passed still gives no line.
    struct Reached {
        double used;
        double resetHours;
        std::optional<QString> text;
    };
    const QString reached = QStringLiteral("Session cap reached \u2014 waiting for reset");
    // Exactly 100 already counts as reached. The last row, 36 seconds past the reset, shows that
    // the reset check wins over the reached cap.
    const Reached overs[] = {{100, 3, reached},
                             {130, 3, reached},
                             {130, 0.5, reached},
                             {130, -1, std::nullopt},
                             {100, -0.01, std::nullopt}};
    for (const Reached& c : overs) {
        const auto pace = AICalc::sessionPaceText(now.adding(c.resetHours * 3600), now, 300, c.used, 10);
        // Reducing the result to an optional text lets one comparison cover both the rows with a
        // line and those without.
        EXPECT_EQ(pace ? std::optional<QString>(pace->text) : std::nullopt, c.text) << c.used << " " << c.resetHours;
        if (pace) {
            EXPECT_TRUE(pace->warning) << c.used;
        }
    }

    // No line: no reset, no burn, a week-long window, a reset already passed, numbers that are not.
    EXPECT_EQ(AICalc::sessionPaceText(std::nullopt, now, 300, 50, 10), std::nullopt);
    // With 50 % used, 10 % an hour and an hour to go, the projection would be an ordinary 60 %, so
    // the one argument changed in each call is what suppresses the line.
    EXPECT_EQ(AICalc::sessionPaceText(now.adding(3600), now, 300, 50, 0), std::nullopt);
    EXPECT_EQ(AICalc::sessionPaceText(now.adding(3600), now, 10080, 50, 10), std::nullopt);
    EXPECT_EQ(AICalc::sessionPaceText(now.adding(-1), now, 300, 50, 10), std::nullopt);
    EXPECT_EQ(AICalc::sessionPaceText(now.adding(3600), now, 300, notANumber, 10), std::nullopt);
    EXPECT_EQ(AICalc::sessionPaceText(now.adding(3600), now, 300, 50, infinity), std::nullopt);
}

TEST(AIUsageTexts, TokenCounts) {
    struct Case {
        double count;
        QString text;
    };
    // The unit is picked by the rounded value, so a count never reads 1000K or 1000.00M: 999499
    // gives 999K, but 999500 would round to 1000K and moves on to 1.00M. Likewise 999995000
    // becomes 1.00B. Negative counts read as zero, non-finite ones as a dash.
    const Case cases[] = {
        {999.4, QStringLiteral("999")},        {999.5, QStringLiteral("1K")},
        {12345, QStringLiteral("12K")},        {999499, QStringLiteral("999K")},
        {999500, QStringLiteral("1.00M")},     {1234567, QStringLiteral("1.23M")},
        {999994999, QStringLiteral("999.99M")}, {999995000, QStringLiteral("1.00B")},
        {2.5e9, QStringLiteral("2.50B")},      {-5, QStringLiteral("0")},
        {infinity, QStringLiteral("\u2014")},       {notANumber, QStringLiteral("\u2014")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AICalc::tokenCountText(c.count), c.text) << c.count;
    }
    // Only the millions and billions follow the user's decimal separator.
    testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The German locale stays in force until the test ends, so the table above, which expects a
    // decimal point, has to run before it is set.
    EXPECT_EQ(AICalc::tokenCountText(1234567), QStringLiteral("1,23M"));
    EXPECT_EQ(AICalc::tokenCountText(12345), QStringLiteral("12K"));
}

// The first argument is the number of decimals. The German locale is there to show that dollar
// amounts, unlike token counts, ignore it and keep comma grouping and a decimal point.
TEST(AIUsageTexts, Dollars) {
    testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AICalc::usdText(2, 1234.5), QStringLiteral("$1,234.50"));
    EXPECT_EQ(AICalc::usdText(0, 120), QStringLiteral("$120"));
    // The minus sign comes after the dollar sign.
    EXPECT_EQ(AICalc::usdText(2, -5), QStringLiteral("$-5.00"));
    EXPECT_EQ(AICalc::usdText(2, 1234567.891), QStringLiteral("$1,234,567.89"));
    EXPECT_EQ(AICalc::usdText(2, notANumber), QStringLiteral("\u2014"));
}

TEST(AIUsageTexts, DayLabelsCountCalendarDays) {
    // The zone must be set before the local time below is built, or that time would be taken in
    // another zone.
    testsupport::ScopedTimeZone berlin("Europe/Berlin");
    // Across the spring change the label still steps one calendar day at a time.
    const Date now = local(2026, 3, 30, 0, 30, 0);
    EXPECT_EQ(AICalc::dayLabel(now, 0), QStringLiteral("Mar 30"));
    // March 29 has only 23 hours in Berlin, so going back 24 hours from 00:30 on March 30 would
    // land at 23:30 on March 28 and skip a day.
    EXPECT_EQ(AICalc::dayLabel(now, 1), QStringLiteral("Mar 29"));
    EXPECT_EQ(AICalc::dayLabel(now, 2), QStringLiteral("Mar 28"));
    EXPECT_EQ(AICalc::dayLabel(now, 30), QStringLiteral("Feb 28"));
}

TEST(AIUsageTexts, Insights) {
    const Date now = local(2026, 3, 14, 12, 0, 0);
    std::vector<double> spend(14, 1.0);
    // Spending runs from the oldest day to today, the last entry: index 6 of 14 is 13 - 6 = 7 days
    // back, March 7.
    spend[6] = 12.4;  // seven days ago
    const std::vector<ModelUsage> models{{QStringLiteral("claude-opus-4"), 61.5, 1000, 0},
                                         {QStringLiteral("claude-sonnet-4"), 38.5, 600, 1}};
    const auto rows = AICalc::insights(spend, models, QStringLiteral("kestrevane"), now);
    const std::vector<AICalc::InsightRow> expected{
        {QStringLiteral("calendar"), QStringLiteral("Biggest day, last 14 days (Mar 7)"), QStringLiteral("$12.40")},
        {QStringLiteral("cpu"), QStringLiteral("Top model, last 7 days"), QStringLiteral("claude-opus-4 \u00B7 62%")},
        {QStringLiteral("folder"), QStringLiteral("Top project today"), QStringLiteral("kestrevane")},
    };
    // Comparing whole vectors also fixes the order of the rows. The share of 61.5 is rounded to
    // 62%.
    EXPECT_EQ(rows, expected);

    // All zeros: no biggest day; nothing at all: no rows.
    EXPECT_EQ(AICalc::insights(std::vector<double>(14, 0.0), {}, std::nullopt, now), std::vector<AICalc::InsightRow>{});
    EXPECT_EQ(AICalc::insights({}, {}, std::nullopt, now), std::vector<AICalc::InsightRow>{});

    // The maximum today reads (today); equal maxima pick the older day; NaN never wins.
    const auto today = AICalc::insights({1, 2, 5}, {}, std::nullopt, now);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today[0].label, QStringLiteral("Biggest day, last 3 days (today)"));
    // The NaN stands first because a search that started from it would keep it, as every
    // comparison with NaN is false. Of the two fives, index 1 is 3 - 1 = 2 days back, March 12,
    // while the later one is today.
    const auto older = AICalc::insights({notANumber, 5, 2, 5}, {}, std::nullopt, now);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].label, QStringLiteral("Biggest day, last 4 days (Mar 12)"));
    EXPECT_EQ(older[0].value, QStringLiteral("$5.00"));
}

TEST(AIUsageTexts, SelectedProject) {
    std::vector<AIProjectUsage> projects(2);
    projects[0].name = QStringLiteral("alpha");
    projects[1].name = QStringLiteral("beta");
    EXPECT_EQ(AICalc::selectedProjectName(QStringLiteral("beta"), projects), QStringLiteral("beta"));
    // A selection that is no longer in the list falls back to the first project, just as having no
    // selection does.
    EXPECT_EQ(AICalc::selectedProjectName(QStringLiteral("gone"), projects), QStringLiteral("alpha"));
    EXPECT_EQ(AICalc::selectedProjectName(std::nullopt, projects), QStringLiteral("alpha"));
    // With no projects there is nothing to fall back to, and the stored name is not returned on
    // its own.
    EXPECT_EQ(AICalc::selectedProjectName(QStringLiteral("beta"), {}), std::nullopt);
}
