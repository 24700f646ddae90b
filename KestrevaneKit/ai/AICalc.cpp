/*
 * Holds the arithmetic behind AI cost, projection, budget and comparison figures. Missing prices
 * and unusable numbers lead to an absent result rather than a misleading zero, and callers have to
 * handle that absence. Period boundaries come from the calendar passed in, so days and months
 * follow local time instead of fixed lengths in seconds.
 */
#include "ai/AICalc.h"

#include "ai/AITexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane::AICalc {

AICalendar calendar() { return AICalendar::current(); }

std::optional<double> resolvedCost(CostFlags flags, double pricedSum) {
    // Priced and unpriced usage together still give the priced sum; only unpriced usage alone, or
    // the incomplete flag, withholds it.
    if (flags.incomplete || (flags.unpriced && !flags.priced)) {
        return std::nullopt;
    }
    return pricedSum;
}

std::optional<double> cost(const AITokenBreakdown& t, const std::optional<PricePerMillion>& price) {
    if (!price) {
        return std::nullopt;
    }
    const double values[] = {t.input, t.output, t.cacheWrite, t.cacheRead,
                             price->input, price->output, price->cacheWrite, price->cacheRead};
    // Inputs are checked one by one because a bad pair could look fine in the sum: a negative
    // count times a negative rate is positive.
    for (double v : values) {
        if (!std::isfinite(v) || v < 0) {
            return std::nullopt;
        }
    }
    double sum = t.input * price->input;
    sum += t.output * price->output;
    sum += t.cacheWrite * price->cacheWrite;
    sum += t.cacheRead * price->cacheRead;
    const double result = sum / 1000000.0;
    if (!std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

std::optional<MonthProjection> monthProjection(Date now, const AICalendar& calendar, double spend) {
    if (!std::isfinite(spend) || spend < 0) {
        return std::nullopt;
    }
    const Date start = calendar.startOfMonth(now);
    const double duration = calendar.startOfNextMonth(now).secondsSince(start);
    const double elapsed = now.secondsSince(start);
    // Written as a negation so that a NaN duration is rejected too.
    if (!(duration > 0)) {
        return std::nullopt;
    }
    // 259200 s is three days, which also keeps the division away from zero. For example, 30 spent
    // in 10 days of a 30-day month projects to 90.
    if (elapsed >= 259200) {
        return MonthProjection{spend / elapsed * duration, false};
    }
    return MonthProjection{spend, true};
}

BudgetDelta budgetDelta(double p, double b) {
    if (!std::isfinite(p) || !std::isfinite(b)) {
        return {false, 0};
    }
    // A budget of zero or less allows no percentage, so only the over flag carries information.
    if (b <= 0) {
        return {p > b, 0};
    }
    const double raw = (p - b) / b * 100;
    const double r = std::round(raw);
    const bool over = p > b;
    // A small overrun would round to 0: 100.2 against 100 is 0.2 %, reported as 1.
    if (over && raw > 0 && r < 1) {
        return {true, 1};
    }
    // Clamping comes before the cast, as converting an out-of-range double to int is undefined.
    return {over, static_cast<int>(std::clamp(r, -100.0, 10000.0))};
}

namespace {

// Running totals of one period. A single entry without a cost voids the period's cost, while its
// tokens still count.
struct Group {
    double tokens = 0;
    double cost = 0;
    bool any = false;
    bool missingCost = false;

    void add(const DatedUsage& u) {
        tokens += u.tokens;
        any = true;
        if (u.cost) {
            cost += *u.cost;
        } else {
            missingCost = true;
        }
    }
    std::optional<double> resolved() const {
        if (!any || missingCost) {
            return std::nullopt;
        }
        return cost;
    }
};

} // namespace

std::vector<AIPeriodComparison> comparisons(const std::vector<DatedUsage>& usage, Date now, const AICalendar& calendar) {
    const QDate todayDate = calendar.localDate(now);
    if (!todayDate.isValid()) {
        return {};
    }
    const Date today = calendar.startOf(todayDate);
    const Date yesterday = calendar.startOf(todayDate.addDays(-1));
    const Date weekStart = calendar.startOfWeek(today);
    const QDate weekStartDate = calendar.localDate(weekStart);
    // Week edges are found by adding calendar days, because a week with a clock change is not 168
    // hours long.
    const Date weekEnd = calendar.startOf(weekStartDate.addDays(7));
    const Date previousWeekStart = calendar.startOf(weekStartDate.addDays(-7));

    Group todayGroup, yesterdayGroup, weekGroup, previousWeekGroup;
    for (const DatedUsage& u : usage) {
        // Moving each entry to the start of its day makes the equality tests below valid for any
        // moment of that day.
        const Date d = calendar.startOfDay(u.day);
        if (d == today) todayGroup.add(u);
        if (d == yesterday) yesterdayGroup.add(u);
        // The groups overlap: today's usage also counts towards this week. Entries dated after
        // today are left out.
        if (weekStart <= d && d < weekEnd && d <= today) weekGroup.add(u);
        if (previousWeekStart <= d && d < weekStart) previousWeekGroup.add(u);
    }
    return {
        AIPeriodComparison{aitexts::dailyComparison(), aitexts::today(), aitexts::yesterday(), todayGroup.tokens,
                           yesterdayGroup.tokens, todayGroup.resolved(), yesterdayGroup.resolved()},
        AIPeriodComparison{aitexts::weeklyComparison(), aitexts::thisWeek(), aitexts::previousWeek(), weekGroup.tokens,
                           previousWeekGroup.tokens, weekGroup.resolved(), previousWeekGroup.resolved()},
    };
}

} // namespace kestrevane::AICalc
