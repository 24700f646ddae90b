// What the battery history view shows for the store's contents: the cards' texts, the
// comparable rates, the recent rows and the health trend.
#include "history/BatteryHistoryContent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

BatterySession period(double start, double startCharge, double seconds, double used) {
    return BatterySession{Date{start}, Date{start + seconds}, seconds, used, startCharge, startCharge - used};
}

// Runs the real content builder with its other inputs fixed, so that a test names only the
// sessions, health points and tracker it is about.
BatteryHistoryContent contentOf(const std::vector<BatterySession>& sessions,
                                const std::vector<BatteryHealthPoint>& health = {},
                                const BatterySessionTracker& tracker = {}) {
    return makeBatteryHistoryContent(sessions, health, tracker, false, std::nullopt,
                                     [](const Date& date, const QString& pattern) {
                                         // Echoes the pattern and the seconds instead of
                                         // formatting a date, so a test sees which pattern was
                                         // asked for and for which date, whatever the locale.
                                         // QString::number keeps six significant digits by
                                         // default: 200000 prints in full, but a million would
                                         // turn into exponent form.
                                         return pattern + QLatin1Char(':') + QString::number(date.secondsSinceReference);
                                     });
}

} // namespace

TEST(BatteryHistoryContent, AnEmptyStoreShowsEachCardsEmptyText) {
    const BatteryHistoryContent content = contentOf({});
    EXPECT_FALSE(content.currentHeadline);
    EXPECT_EQ(content.currentDetail, QStringLiteral("No battery-powered period is being recorded."));
    EXPECT_FALSE(content.showsComparable());
    EXPECT_TRUE(content.recent.empty());
    EXPECT_FALSE(content.healthHeadline);
    EXPECT_EQ(content.healthDetail, QStringLiteral("Health and cycle data are not available yet."));
}

// The recent periods card before any period completed: how to begin while plugged in; while a
// period is being recorded, that completed ones appear there (not "Unplug…" to an unplugged computer).
TEST(BatteryHistoryContent, RecentCardsEmptyTextFollowsThePlug) {
    const QString plugged = QStringLiteral("Unplug your computer to begin collecting history. Completed periods appear "
                                           "after at least one minute of observed use.");
    const QString unplugged = QStringLiteral(
        "Completed periods appear here once this one ends, after at least one minute of observed use.");
    BatterySessionTracker recording;
    // A tracker with a current period stands for a computer on battery; the default tracker in the
    // first case has none.
    recording.current = period(0, 80, 120, 1);
    const struct {
        const char* name;
        BatterySessionTracker tracker;
        QString text;
    } cases[] = {{"plugged in", {}, plugged}, {"on battery", recording, unplugged}};
    for (const auto& c : cases) {
        const BatteryHistoryContent content = contentOf({}, {}, c.tracker);
        EXPECT_TRUE(content.recent.empty()) << c.name;
        EXPECT_EQ(content.recentEmpty, c.text) << c.name;
    }
}

TEST(BatteryHistoryContent, CurrentPeriodHeadlineAndRuntimeText) {
    BatterySessionTracker tracker;
    // 299 s is 4.98 minutes and shows as 4, so minutes are cut and not rounded.
    tracker.current = period(0, 80, 299, 3);
    EXPECT_EQ(*contentOf({}, {}, tracker).currentHeadline, QString::fromUtf8("3% used \u00B7 4 min observed"));
    EXPECT_EQ(contentOf({}, {}, tracker).currentDetail,
              QStringLiteral("A runtime estimate needs at least five minutes and a one-percentage-point discharge."));
    // The minutes lose their fraction here too: 125.6 is 2 h 5 m, and 59.9 stays at 59 instead of
    // becoming a full hour.
    EXPECT_EQ(runtimeText(125.6), QStringLiteral("About 2h 5m remaining at the recent discharge rate"));
    EXPECT_EQ(runtimeText(59.9), QStringLiteral("About 0h 59m remaining at the recent discharge rate"));
    // The estimate comes from these samples, as the current period still says 299 s. One point in
    // 300 s is 12 points an hour, and the 79 left last 79 / 12 = 6.58 hours, or 6h 35m. The
    // samples sit exactly on both minimums, which are therefore inclusive.
    tracker.recent = {{Date{0}, 80}, {Date{300}, 79}};
    EXPECT_EQ(contentOf({}, {}, tracker).currentDetail,
              QStringLiteral("About 6h 35m remaining at the recent discharge rate"));
}

TEST(BatteryHistoryContent, ComparablePeriods) {
    // Rates: 300 s using 1 point is 12 points an hour.
    const auto p = [](double start, double startCharge, double seconds = 3600, double used = 10) {
        // With the defaults a period uses 10 points in an hour, so a plain p(start, charge) that
        // counts adds a rate of 10.
        return period(start, startCharge, seconds, used);
    };
    BatterySessionTracker recording;
    // The open period supplies a reference charge of 70. Having run for 10 s and used nothing, it
    // adds no rate of its own.
    recording.current = period(90000, 70, 10, 0);
    struct Case {
        const char* name;
        std::vector<BatterySession> sessions;
        BatterySessionTracker tracker;
        std::vector<double> rates;
    };
    // The one period that starts at 70 is the oldest of 31, and the 30 after it start at 30, too
    // far from the reference. An empty result shows that the search stops after 30 periods instead
    // of going on until it finds a match.
    std::vector<BatterySession> thirtyOneBack{p(0, 70)};
    for (int i = 1; i <= 30; ++i) {
        thirtyOneBack.push_back(p(i * 10000.0, 30));
    }
    // The reference is 70 in every case, either from the newest session or from the open period,
    // so the distances can be read off: 64 is 6 away and counts, 58 and 82 are 12 away and don't.
    // Rates come out oldest first, as the first case shows with 10 before 6.
    const std::vector<Case> cases{
        {"the newest is its own reference", {p(0, 95), p(10000, 64), p(20000, 70, 3600, 6)}, {}, {10, 6}},
        {"too far from the newest", {p(0, 95), p(10000, 58), p(20000, 70)}, {}, {10}},
        {"the open period is the reference", {p(0, 82), p(10000, 58)}, recording, {}},
        {"exactly 10 points counts, 10.5 not", {p(0, 80), p(10000, 59.5), p(20000, 70)}, {}, {10, 10}},
        {"300 s using 1 point", {p(0, 70, 300, 1), p(10000, 70, 299, 1), p(20000, 70, 600, 0.9)}, recording, {12}},
        {"only the newest 30 count", thirtyOneBack, recording, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> rates = comparableRates(c.sessions, referenceStartCharge(c.sessions, c.tracker));
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // size of one.
        ASSERT_EQ(rates.size(), c.rates.size());
        for (std::size_t i = 0; i < rates.size(); ++i) {
            EXPECT_NEAR(rates[i], c.rates[i], 1e-9);
        }
    }
    // Both periods last an hour, at 6 and 9 points, so the average is 7.5.
    const BatteryHistoryContent two = contentOf({p(0, 70, 3600, 6), p(10000, 70, 3600, 9)});
    ASSERT_TRUE(two.showsComparable());
    EXPECT_EQ(two.comparableHeadline, QStringLiteral("7.5% per hour on average"));
    EXPECT_TRUE(two.comparableDetail.startsWith(QStringLiteral("2 periods starting within 10 percentage points")));
    // Only the newest period is within range here, and a single rate is not enough for the
    // comparable card.
    EXPECT_FALSE(contentOf({p(0, 95), p(10000, 58), p(20000, 70)}).showsComparable());
}

TEST(BatteryHistoryContent, RecentRowsNewestFirst) {
    std::vector<BatterySession> sessions;
    for (int i = 0; i < 12; ++i) {
        sessions.push_back(period(i * 10000.0, 80, 600 + i, 4));
    }
    // Short of both minimums, at 299 s and 0.9 points, yet still listed: the row gets a text in
    // place of a rate. 64.2 - 0.9 = 63.3 gives the 63% on the right.
    sessions.push_back(period(200000, 64.2, 299, 0.9));
    const BatteryHistoryContent content = contentOf(sessions);
    ASSERT_EQ(content.recent.size(), 8U);
    const BatteryHistoryRow& newest = content.recent.front();
    EXPECT_EQ(newest.startedAt, Date{200000});
    EXPECT_EQ(newest.when, QStringLiteral("dMMMjmm:200000"));
    EXPECT_EQ(newest.charges, QString::fromUtf8("64% \u2192 63%"));
    EXPECT_EQ(newest.observed, QStringLiteral("4 min observed"));
    EXPECT_EQ(newest.rate, QStringLiteral("More discharge needed"));
    EXPECT_EQ(content.recent[1].startedAt, Date{110000});
    EXPECT_EQ(content.recent[1].rate, QStringLiteral("23.6%/h"));  // 4 points over 611 s
    // Eight of the 13 periods are shown: the one at 200000, then 110000 down to 50000.
    EXPECT_EQ(content.recent.back().startedAt, Date{50000});
}

TEST(BatteryHistoryContent, FiguresRoundAsPrintfDoesWithAFullStop) {
    // Exact binary ties go to the even digit; a German locale keeps the full stop.
    const testsupport::ScopedLocale german{QLocale(QLocale::German, QLocale::Germany)};
    BatterySessionTracker tracker;
    // 2.5 lies exactly between 2 and 3, and the even 2 is expected.
    tracker.current = period(0, 80, 600, 2.5);
    EXPECT_EQ(*contentOf({}, {}, tracker).currentHeadline, QString::fromUtf8("2% used \u00B7 10 min observed"));
    // Three figures in one row: the rate 2.25 is a tie and becomes 2.2, the start 80.5 is a tie
    // and becomes 80, and the end 78.25 simply rounds to 78.
    const BatteryHistoryContent content = contentOf({period(0, 80.5, 3600, 2.25)});
    ASSERT_EQ(content.recent.size(), 1U);
    EXPECT_EQ(content.recent.front().rate, QStringLiteral("2.2%/h"));
    EXPECT_EQ(content.recent.front().charges, QString::fromUtf8("80% \u2192 78%"));
}

TEST(BatteryHistoryContent, HealthTrend) {
    // Health rounds a tie upwards, 86.5 to 87, unlike the charge and rate figures, where ties go
    // to the even digit. Sharing one rounding helper between them would change this text.
    const BatteryHistoryContent one = contentOf({}, {{Date{0}, 86.5, 412}});
    EXPECT_EQ(*one.healthHeadline, QString::fromUtf8("87% health \u00B7 412 cycles"));
    EXPECT_EQ(one.healthDetail, QStringLiteral("The trend appears as readings accumulate over multiple days."));
    EXPECT_FALSE(one.showsHealthChart());

    // The headline takes the last point, 94.6 shown as 95, and the cycle change is the last count
    // less the first, 412 - 410.
    const BatteryHistoryContent two = contentOf({}, {{Date{0}, 95.2, 410}, {Date{86400}, 94.6, 412}});
    EXPECT_EQ(*two.healthHeadline, QString::fromUtf8("95% health \u00B7 412 cycles"));
    ASSERT_TRUE(two.showsHealthChart());
    EXPECT_EQ(two.chartMin, 80);
    EXPECT_EQ(two.chartMax, 100);
    EXPECT_EQ(two.oldestDay, QStringLiteral("dMMM:0"));
    EXPECT_EQ(two.newestDay, QStringLiteral("dMMM:86400"));
    EXPECT_EQ(two.healthDetail, QStringLiteral("2 cycle change across recorded days"));

    // The top of the chart is 100 unless a reading is higher; then it rises to that reading so the
    // point still fits.
    EXPECT_EQ(contentOf({}, {{Date{0}, 104, 1}, {Date{1}, 90, 0}}).chartMax, 104);
    // A falling cycle count is shown with its sign, 0 - 1 = -1, and is not clamped to zero.
    EXPECT_EQ(contentOf({}, {{Date{0}, 104, 1}, {Date{1}, 90, 0}}).healthDetail,
              QStringLiteral("-1 cycle change across recorded days"));
    // The minimum leaves room under the reading instead of taking the ten just below it: 92.4
    // gives 80 and not 90. For a reading near zero it stays at 0.
    EXPECT_EQ(healthChartMinimum(92.4), 80);
    EXPECT_EQ(healthChartMinimum(3), 0);
}
