// Resolved costs, API-equivalent costs, projections, budget deltas and period comparisons.
#include "ai/AICalc.h"
#include "LocalDate.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrevane;

namespace {

// A local wall-clock time in the current TZ.
} // namespace

TEST(AICalc, ResolvedCost) {
    using AICalc::CostFlags;
    EXPECT_EQ(AICalc::resolvedCost(CostFlags{true, true, false}, 4.5), std::optional<double>(4.5));
    EXPECT_EQ(AICalc::resolvedCost(CostFlags{false, true, false}, 0), std::nullopt);
    EXPECT_EQ(AICalc::resolvedCost(CostFlags{}, 0), std::optional<double>(0));
    EXPECT_EQ(AICalc::resolvedCost(CostFlags{true, false, true}, 3), std::nullopt);
}

TEST(AICalc, CostAtPerMillionRates) {
    AICalc::PricePerMillion price{1.25, 10, 2, 0.125};
    EXPECT_DOUBLE_EQ(*AICalc::cost({1000000, 0, 0, 0}, price), 1.25);
    EXPECT_DOUBLE_EQ(*AICalc::cost({1e6, 1e6, 1e6, 1e6}, price), 1.25 + 10 + 2 + 0.125);
    EXPECT_EQ(AICalc::cost({1, 1, 1, 1}, std::nullopt), std::nullopt);
    EXPECT_EQ(AICalc::cost({1, 1, 1, 1}, AICalc::PricePerMillion{1, 1, 1, -0.1}), std::nullopt);
    EXPECT_EQ(AICalc::cost({-1, 1, 1, 1}, price), std::nullopt);
    EXPECT_EQ(AICalc::cost({std::numeric_limits<double>::infinity(), 0, 0, 0}, price), std::nullopt);
    EXPECT_EQ(AICalc::cost({1e308, 1e308, 0, 0}, AICalc::PricePerMillion{1e10, 1e10, 0, 0}), std::nullopt);
}

TEST(AICalc, MonthProjectionInPlainAndDaylightSavingMonths) {
    for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        testsupport::ScopedTimeZone tz(zone);
        AICalendar cal;
        // April has 30 days and no shift in these zones: from the start of the 4th, spend × 10.
        const Date start = local(2025, 4, 1);
        auto early = AICalc::monthProjection(start.adding(259200 - 60), cal, 12);
        EXPECT_EQ(early, (AICalc::MonthProjection{12, true}));
        auto projected = AICalc::monthProjection(start.adding(259200), cal, 12);
        ASSERT_TRUE(projected);
        EXPECT_FALSE(projected->early);
        EXPECT_NEAR(projected->value, 120, 1e-9);
        EXPECT_EQ(AICalc::monthProjection(start.adding(400000), cal, 0), (AICalc::MonthProjection{0, false}));
        EXPECT_EQ(AICalc::monthProjection(start.adding(400000), cal, -1), std::nullopt);
        EXPECT_EQ(AICalc::monthProjection(start.adding(400000), cal, std::nan("")), std::nullopt);
    }
    // March 2025 in New York is one hour short (clocks go forward on the 9th).
    testsupport::ScopedTimeZone tz("America/New_York");
    AICalendar cal;
    const Date start = local(2025, 3, 1);
    const double month = 31 * 86400.0 - 3600;
    auto p = AICalc::monthProjection(start.adding(month / 2), cal, 50);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->value, 100, 1e-9);
}

TEST(AICalc, BudgetDelta) {
    struct Case { double projected, budget; AICalc::BudgetDelta expected; } cases[] = {
        {100.4, 100, {true, 1}},
        {100, 100, {false, 0}},
        {0, 100, {false, -100}},
        {2000000, 100, {true, 10000}},
        {5, 0, {true, 0}},
        {150, 100, {true, 50}},
        {99.5, 100, {false, -1}},  // half away from zero
        {std::numeric_limits<double>::infinity(), 100, {false, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AICalc::budgetDelta(c.projected, c.budget), c.expected) << c.projected << " vs " << c.budget;
    }
}

TEST(AICalc, ComparisonsGroupDaysAndWeeks) {
    testsupport::ScopedTimeZone tz("Europe/Berlin");
    AICalendar monday{Qt::Monday};
    // Wednesday 2025-03-12, 15:00.
    const Date now = local(2025, 3, 12, 15);
    std::vector<AICalc::DatedUsage> usage = {
        {local(2025, 3, 12, 0, 0), 10, 1.0},    // today 00:00
        {local(2025, 3, 12, 23, 59), 5, 0.5},   // today 23:59
        {local(2025, 3, 10, 9), 100, 2.0},      // Monday of this week
        {local(2025, 3, 9, 12), 1000, 3.0},     // Sunday: previous week
        {local(2025, 3, 3, 1), 7, 1.0},         // Monday of the previous week
        {local(2025, 3, 2, 12), 9999, 9.0},     // two weeks back: nowhere
        {local(2025, 3, 13, 12), 55, 1.0},      // tomorrow: not in "this week up to today"
    };
    auto result = AICalc::comparisons(usage, now, monday);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].title, QStringLiteral("Daily comparison"));
    EXPECT_EQ(result[0].currentLabel, QStringLiteral("Today"));
    EXPECT_EQ(result[0].previousLabel, QStringLiteral("Yesterday"));
    EXPECT_EQ(result[0].currentTokens, 15);
    EXPECT_EQ(result[0].currentCost, std::optional<double>(1.5));
    EXPECT_EQ(result[0].previousTokens, 0);          // no entry for yesterday
    EXPECT_EQ(result[0].previousCost, std::nullopt);
    EXPECT_EQ(result[1].currentTokens, 115);
    EXPECT_EQ(result[1].previousTokens, 1007);
    EXPECT_EQ(result[1].previousCost, std::optional<double>(4.0));

    // Weeks starting on Sunday: the Sunday entry now belongs to this week.
    auto sunday = AICalc::comparisons(usage, now, AICalendar{Qt::Sunday});
    EXPECT_EQ(sunday[1].currentTokens, 1115);

    // One uncosted entry of today makes today's and this week's cost absent, tokens still add.
    usage.push_back({local(2025, 3, 12, 8), 1, std::nullopt});
    result = AICalc::comparisons(usage, now, monday);
    EXPECT_EQ(result[0].currentTokens, 16);
    EXPECT_EQ(result[0].currentCost, std::nullopt);
    EXPECT_EQ(result[1].currentCost, std::nullopt);

    // On the first day of the week, "This week" is today alone; the previous week is whole.
    auto onMonday = AICalc::comparisons(usage, local(2025, 3, 10, 12), monday);
    EXPECT_EQ(onMonday[1].currentTokens, 100);
    EXPECT_EQ(onMonday[1].previousTokens, 1007);
}
