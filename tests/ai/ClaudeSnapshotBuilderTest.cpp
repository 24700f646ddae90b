// Snapshot assembly from per-log records: windows, costs, unpriced usage, shares and activity.
#include "ai/claude/ClaudeSnapshotBuilder.h"
#include "LocalDate.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Buckets are keyed by the start of a local day, so a test that switches zones calls this only
// after the switch.
Date dayOf(int y, int m, int d) { return AICalendar{}.startOf(QDate(y, m, d)); }

// Sonnet 4.5: $3 in, $15 out, $3.75 write, $6 1h write, $0.30 read per million.
ClaudeTokens tokens(double input, double output = 0, double read = 0, bool complete = true) {
    // The two zeros are the cache write counts, so no cost in these tests includes a cache write.
    // A false `complete` marks a bucket whose pricing is incomplete.
    return ClaudeTokens{input, output, 0, 0, read, complete};
}

// Rows with the same day and model add up in one bucket. The recent samples stay empty, so a test
// of session activity has to fill them in itself.
ClaudeFileAgg recordWith(const QString& project, std::initializer_list<std::tuple<Date, std::string, ClaudeTokens>> buckets) {
    ClaudeFileAgg r;
    r.project = project;
    for (const auto& [day, model, t] : buckets) r.byDayModel[day][model].add(t);
    return r;
}

constexpr double M = 1e6;

} // namespace

TEST(ClaudeSnapshotBuilder, EmptyCache) {
    const ClaudeSnapshot s = buildClaudeSnapshot({}, local(2025, 3, 12, 15), builtInClaudePrices(), AICalendar{});
    EXPECT_EQ(s.tokensToday, 0);
    // No usage is a known cost of 0, unlike a day of purely unpriced usage, where the cost is also
    // 0 but unavailable.
    EXPECT_TRUE(s.costTodayAvailable);
    EXPECT_TRUE(s.costMTDAvailable);
    EXPECT_EQ(s.cacheHitPct, 0);
    EXPECT_TRUE(s.models.empty() && s.projects.empty() && s.modelCosts.empty() && s.projectUsage.empty());
    EXPECT_EQ(s.sessionActivity, std::vector<double>(38, 0.0));
    EXPECT_EQ(s.dailySpend, std::vector<double>(14, 0.0));
    EXPECT_TRUE(s.dailySpendComplete);
    EXPECT_EQ(s.costProvenance, AICostProvenance::apiEquivalentEstimate);
    EXPECT_TRUE(s.scanComplete);
    EXPECT_FALSE(s.readingOlderSessions);
    EXPECT_EQ(s.planLabel, QStringLiteral("LOCAL USAGE"));
    EXPECT_EQ(s.elapsedDaysThisMonth, 12);
    EXPECT_EQ(s.comparisons.size(), 2u);
    // The placeholder snapshot differs from one built from an empty cache: it claims no cost
    // source at all.
    EXPECT_EQ(emptyClaudeSnapshot().costProvenance, AICostProvenance::unavailable);
}

TEST(ClaudeSnapshotBuilder, WindowsCostsAndSplitsAcrossDaylightSavingMonth) {
    // March 2025 in New York: clocks go forward on the 9th; today is the 12th.
    for (const char* zone : {"UTC", "America/New_York"}) {
        SCOPED_TRACE(zone);
        // The zone must be set before `now` and the buckets are computed, as both depend on local
        // days. In New York, 96 hours before midnight on the 12th is 23:00 on the 7th, so stepping
        // back in 24-hour days would miss the 8th.
        testsupport::ScopedTimeZone tz(zone);
        const Date now = local(2025, 3, 12, 15);
        ClaudeCache cache;
        cache["/p/a.jsonl"] = recordWith("shop", {{dayOf(2025, 3, 12), "claude-sonnet-4-5", tokens(1 * M, 1 * M, 2 * M)},
                                                  {dayOf(2025, 3, 8), "claude-opus-4-1", tokens(1 * M)},
                                                  {dayOf(2025, 3, 1), "claude-sonnet-4-5", tokens(2 * M)},
                                                  {dayOf(2025, 2, 28), "claude-sonnet-4-5", tokens(5 * M)}});
        cache["/p/b.jsonl"] = recordWith("blog", {{dayOf(2025, 3, 12), "claude-haiku-4-5-20251001", tokens(1 * M)}});
        const ClaudeSnapshot s = buildClaudeSnapshot(cache, now, builtInClaudePrices(), AICalendar{});

        // Input, output and cache reads all count: 1 + 1 + 2 million for shop and 1 million for
        // blog.
        EXPECT_EQ(s.tokensToday, 5 * M);
        // Sonnet's 1M input, 1M output and 2M cache reads cost 3, 15 and 0.6; Haiku's 1M input
        // adds 1.
        EXPECT_NEAR(s.costToday, 3 + 15 + 0.6 + 1, 1e-9);
        EXPECT_TRUE(s.costTodayAvailable);
        // Month to date: today + the 8th (opus $15) + the 1st ($6); February is outside.
        EXPECT_NEAR(s.costMTD, 19.6 + 15 + 6, 1e-9);
        // Cache reads are divided by input plus cache reads, 2 of 4 million or 50 %; output is
        // left out.
        EXPECT_NEAR(s.cacheHitPct, 2.0 / (1 + 2 + 1) * 100, 1e-9);
        // Seven days: 12th back to the 6th.
        ASSERT_EQ(s.models.size(), 3u);
        EXPECT_EQ(s.models[0].name, QStringLiteral("Sonnet 4.5"));
        EXPECT_EQ(s.models[0].tokens, 4 * M);
        // The seven days hold 6 million tokens, today's 5 and Opus's 1 on the 8th; the 2 million
        // of the 1st fall outside.
        EXPECT_NEAR(s.models[0].pct, 4.0 / 6 * 100, 1e-9);
        EXPECT_EQ(s.models[1].colorRole, 1);
        // Projects today, with their shares.
        ASSERT_EQ(s.projects.size(), 2u);
        EXPECT_EQ(s.projects[0], (NamedValue{QStringLiteral("shop"), 4 * M, QStringLiteral("80%")}));
        EXPECT_EQ(s.projects[1], (NamedValue{QStringLiteral("blog"), 1 * M, QStringLiteral("20%")}));
        // Daily spend: oldest first, today last; February 28 is 12 days back.
        ASSERT_EQ(s.dailySpend.size(), 14u);
        EXPECT_NEAR(s.dailySpend[13], 19.6, 1e-9);
        EXPECT_NEAR(s.dailySpend[13 - 4], 15, 1e-9);
        // 5M input tokens at $3. The chart runs across the start of the month, where costMTD
        // stops.
        EXPECT_NEAR(s.dailySpend[13 - 12], 15, 1e-9);
        // Model costs of the month, keeping the recorded identifier.
        ASSERT_EQ(s.modelCosts.size(), 3u);
        EXPECT_EQ(s.modelCosts[0].id, QStringLiteral("claude-sonnet-4-5"));
        // Today's 1 million plus the 2 million of the 1st; February's 5 million are not in the
        // month.
        EXPECT_EQ(s.modelCosts[0].tokens.input, 3 * M);
        // Equal totals (haiku and opus) are ordered by identifier.
        EXPECT_EQ(s.modelCosts[1].id, QStringLiteral("claude-haiku-4-5-20251001"));
        EXPECT_NEAR(*s.modelCosts[1].cost, 1, 1e-9);
        // Project usage of the month.
        ASSERT_EQ(s.projectUsage.size(), 2u);
        EXPECT_EQ(s.projectUsage[0].name, QStringLiteral("shop"));
        EXPECT_EQ(s.projectUsage[0].tokens, 7 * M);
        // 18.6 is today's 19.6 without blog's 1, followed by Opus on the 8th and Sonnet on the
        // 1st.
        EXPECT_NEAR(*s.projectUsage[0].cost, 18.6 + 15 + 6, 1e-9);
        EXPECT_EQ(s.costProvenance, AICostProvenance::apiEquivalentEstimate);
        // Comparisons (Monday weeks): this week = 10th..12th.
        EXPECT_EQ(s.comparisons[1].currentTokens, 5 * M);
    }
}

TEST(ClaudeSnapshotBuilder, UnpricedAndIncompleteUsage) {
    const Date now = local(2025, 3, 23, 12);
    const Date today = dayOf(2025, 3, 23);
    {
        // Today only an unpriced model.
        ClaudeCache cache{{"/a.jsonl", recordWith("x", {{today, "claude-sonnet-4-7", tokens(100)}})}};
        const ClaudeSnapshot s = buildClaudeSnapshot(cache, now, builtInClaudePrices(), AICalendar{});
        EXPECT_EQ(s.costToday, 0);
        // This flag is what tells an unknown cost from a day that cost nothing.
        EXPECT_FALSE(s.costTodayAvailable);
        EXPECT_TRUE(s.unpricedToday);
        EXPECT_TRUE(s.dailySpendLeavesOut);
        EXPECT_EQ(s.dailySpend.back(), 0);
        EXPECT_FALSE(s.dailySpendComplete);
        EXPECT_TRUE(s.hasUnpricedUsage);
        // Unpriced models are listed by display name, not by the recorded identifier.
        EXPECT_EQ(s.unpricedModels, QStringList{QStringLiteral("Sonnet 4.7")});
        EXPECT_EQ(s.unpricedTokens, 100);
    }
    {
        // Priced and unpriced today: the priced cost stands.
        ClaudeCache cache{{"/a.jsonl", recordWith("x", {{today, "claude-sonnet-4-7", tokens(100)},
                                                         {today, "claude-sonnet-4-5", tokens(M)}})}};
        const ClaudeSnapshot s = buildClaudeSnapshot(cache, now, builtInClaudePrices(), AICalendar{});
        EXPECT_NEAR(s.costToday, 3, 1e-9);
        EXPECT_TRUE(s.costTodayAvailable);
        EXPECT_TRUE(s.unpricedToday);
    }
    {
        // Incomplete pricing on the 3rd: month cost unavailable; unpriced usage 20 days ago sets no flag.
        ClaudeCache cache{{"/a.jsonl", recordWith("x", {{dayOf(2025, 3, 3), "claude-sonnet-4-5", tokens(M, 0, 0, false)},
                                                         {dayOf(2025, 3, 2), "mystery", tokens(5)}})}};
        const ClaudeSnapshot s = buildClaudeSnapshot(cache, now, builtInClaudePrices(), AICalendar{});
        // The million tokens would cost $3 at the listed price, but an incomplete bucket adds
        // nothing to the month instead of a partial sum.
        EXPECT_EQ(s.costMTD, 0);
        EXPECT_FALSE(s.costMTDAvailable);
        EXPECT_EQ(s.costProvenance, AICostProvenance::unavailable);
        // Sonnet comes first with a million tokens against 5, and its cost is left empty, not set
        // to 0.
        EXPECT_FALSE(s.modelCosts[0].cost.has_value());
        // Only the model without a price counts here; the million tokens with incomplete pricing
        // do not.
        EXPECT_EQ(s.unpricedTokens, 5);
        EXPECT_FALSE(s.unpricedToday);
        EXPECT_FALSE(s.dailySpendLeavesOut);
        EXPECT_TRUE(s.dailySpendComplete);  // the 3rd lies 20 days back
    }
}

TEST(ClaudeSnapshotBuilder, FirstOfMonthFutureDaysAndSixProjects) {
    const Date now = local(2025, 4, 1, 9);
    ClaudeCache cache;
    cache["/a.jsonl"] = recordWith("a", {{dayOf(2025, 3, 31), "claude-sonnet-4-5", tokens(M)},
                                          {dayOf(2025, 4, 2), "claude-sonnet-4-5", tokens(M)}});  // future
    // The shares add up to 1000, so each project's percentage is a tenth of its count. There is
    // one project more than the list shows.
    const double shares[] = {125, 4, 300, 200, 150, 100, 121};
    for (int i = 0; i < 7; ++i) {
        cache[QStringLiteral("/p%1.jsonl").arg(i)] =
            recordWith(QStringLiteral("p%1").arg(i), {{dayOf(2025, 4, 1), "claude-opus-4-1", tokens(shares[i])}});
    }
    const ClaudeSnapshot s = buildClaudeSnapshot(cache, now, builtInClaudePrices(), AICalendar{});
    EXPECT_EQ(s.tokensToday, 1000);
    EXPECT_NEAR(s.costMTD, 1000 * 15 / M, 1e-12);  // March 31 is not in this month
    // A single million also shows that the bucket of the 2nd was left out, as it would have made
    // two.
    EXPECT_EQ(s.models[0].tokens, M);              // but it is in the seven days; the 2nd is nowhere
    // p1, the smallest with 4 tokens, is the one dropped. Project "a" has no usage today and takes
    // no place.
    ASSERT_EQ(s.projects.size(), 6u);
    EXPECT_EQ(s.projects[0].name, QStringLiteral("p2"));
    // An exact half rounds up, so 12.5 gives 13 and not the even 12.
    EXPECT_EQ(s.projects[3].detail, QStringLiteral("13%"));  // 125 of 1000 = 12.5 %
    EXPECT_EQ(s.projects[5].detail, QStringLiteral("10%"));
    EXPECT_EQ(s.elapsedDaysThisMonth, 1);
    EXPECT_EQ(s.dailySpend[12], 3.0);  // March 31: 1M input tokens of Sonnet 4.5
}

TEST(ClaudeSnapshotBuilder, SessionActivityBuckets) {
    const Date now = Date::fromSecondsSinceReference(1e8);
    // A bucket is 18000 / 38, about 473.7 seconds wide, so a sample 474 seconds old just reaches
    // the second newest. Both ends of the window belong to it, which makes 39 edges for 38
    // buckets: the sample on the outermost edge has to be pulled into a bucket. One second beyond
    // either end is dropped.
    std::vector<ClaudeRecent> samples = {
        {now, 1}, {now.adding(1), 100}, {now.adding(-18000), 2}, {now.adding(-18001), 100}, {now.adding(-474), 4}};
    const std::vector<double> buckets = claudeSessionActivity(samples, now, 38, 18000);
    ASSERT_EQ(buckets.size(), 38u);
    EXPECT_EQ(buckets[37], 1);
    EXPECT_EQ(buckets[0], 2);
    EXPECT_EQ(buckets[36], 4);
    // A window of no length gives empty buckets and must not lead to a division by zero.
    EXPECT_EQ(claudeSessionActivity(samples, now, 38, 0), std::vector<double>(38, 0.0));
}

TEST(ClaudeSnapshotBuilder, UnchangedLogsAreBroughtToALaterTimeOfTheSameDayLikeAFreshBuild) {
    testsupport::ScopedTimeZone tz("America/New_York");
    const Date built = local(2025, 3, 12, 15);
    ClaudeCache cache;
    // The older days sit at window edges: 5 March is one day too old for the seven days of models,
    // and 27 February, 13 days back, is the oldest day in the daily spend.
    cache["/p/a.jsonl"] = recordWith("shop", {{dayOf(2025, 3, 12), "claude-sonnet-4-5", tokens(M, M, 2 * M)},
                                              {dayOf(2025, 3, 5), "claude-opus-4-1", tokens(M)},
                                              {dayOf(2025, 2, 27), "claude-sonnet-4-5", tokens(3 * M)}});
    // At 1001 seconds later the first sample is 18001 seconds old, the age that
    // SessionActivityBuckets shows to be just outside an 18000-second window.
    cache["/p/a.jsonl"].recent = {{built.adding(-17000), 40}, {built.adding(-600), 7}, {built.adding(-5), 9}};
    // A model without a price brings the unpriced fields into the comparison with a fresh build.
    cache["/p/b.jsonl"] = recordWith("blog", {{dayOf(2025, 3, 12), "mystery-model", tokens(10)}});
    cache["/p/b.jsonl"].recent = {{built.adding(-3000), 5}};
    const ClaudePriceTable prices = builtInClaudePrices();
    const ClaudeSnapshotBasis basis = buildClaudeSnapshotBasis(cache, built, prices, AICalendar{});
    EXPECT_EQ(basis.snapshot, buildClaudeSnapshot(cache, built, prices, AICalendar{}));

    // Later the same day the recent samples move between activity buckets or leave the window,
    // and the comparisons' "so far" moves: every field equals a fresh build's.
    for (const double later : {0.0, 5.0, 300.0, 1001.0, 3600.0, 8.9 * 3600}) {
        SCOPED_TRACE(later);
        // The largest step, 8.9 hours from 15:00, ends at 23:54, still on the day of the basis.
        const Date now = built.adding(later);
        const std::optional<ClaudeSnapshot> moved = claudeSnapshotAt(basis, now, prices, AICalendar{});
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(*moved, buildClaudeSnapshot(cache, now, prices, AICalendar{}));
    }
    // Another day, other prices or another first weekday: fold the logs again.
    ClaudePriceTable dearer = prices;
    // One changed price is enough to refuse the basis, as its costs were worked out with the old
    // table.
    dearer.begin()->second.input *= 2;
    AICalendar sunday;
    // The default calendar starts weeks on Monday; another first day moves the bounds of the week
    // comparison, which the basis has already summed.
    sunday.firstDayOfWeek = Qt::Sunday;
    // Nine hours and a minute after the build is refused where 8.9 hours was accepted: the change
    // of date decides, not the age.
    EXPECT_FALSE(claudeSnapshotAt(basis, local(2025, 3, 13, 0, 1), prices, AICalendar{}).has_value());
    EXPECT_FALSE(claudeSnapshotAt(basis, built, dearer, AICalendar{}).has_value());
    EXPECT_FALSE(claudeSnapshotAt(basis, built, prices, sunday).has_value());
}
