#pragma once
// Calculations shared by the AI readers, panels and alert rules: resolved costs, API-equivalent
// costs, month-end projections, budget deltas and period comparisons. Every function depends
// only on its arguments and may run on any thread.
#include "ai/AICalendar.h"
#include "core/AIPeriodComparison.h"
#include "core/AITokenBreakdown.h"
#include "core/Date.h"

#include <optional>
#include <vector>

namespace kestrevane::AICalc {

// The user's current calendar (local zone, the locale's first day of the week).
AICalendar calendar();

// Usage of one day. `cost` is absent when the day's usage is not completely priced.
struct DatedUsage {
    Date day;  // any moment of the day
    double tokens = 0;
    std::optional<double> cost;
    friend bool operator==(const DatedUsage&, const DatedUsage&) = default;
};

// Rates in US dollars per million tokens.
struct PricePerMillion {
    double input = 0;
    double output = 0;
    double cacheWrite = 0;
    double cacheRead = 0;
};

// The flags a caller collects while walking one group of usage.
struct CostFlags {
    bool priced = false;      // some usage had a price; its cost is in the sum
    bool unpriced = false;    // some usage had no price
    bool incomplete = false;  // some priced usage was marked as not completely priceable
};

// The cost of a group: absent when incomplete, or when unpriced without any priced usage;
// otherwise the priced sum (0 for no usage).
std::optional<double> resolvedCost(CostFlags flags, double pricedSum);

// (input × rate + output × rate + cache write × rate + cache read × rate) / 1,000,000; absent
// without a price, for a negative or non-finite count or rate, or when the result overflows.
std::optional<double> cost(const AITokenBreakdown& tokens, const std::optional<PricePerMillion>& price);

struct MonthProjection {
    double value = 0;    // projected month-end spend, or the spend so far when early
    bool early = false;  // fewer than three days of the month have passed
    friend bool operator==(const MonthProjection&, const MonthProjection&) = default;
};

// Linear month-end projection of `spend` so far; absent for a negative or non-finite spend.
std::optional<MonthProjection> monthProjection(Date now, const AICalendar& calendar, double spend);

struct BudgetDelta {
    bool over = false;
    int percent = 0;  // −100 … 10,000
    friend bool operator==(const BudgetDelta&, const BudgetDelta&) = default;
};

// How far a projected spend is from a budget, in whole percent (an overrun never reads 0 %).
BudgetDelta budgetDelta(double projected, double budget);

// "Daily comparison" (today, yesterday) and "Weekly comparison" (this week up to today, the
// whole previous week); costs are absent for an empty group or when any entry has no cost.
std::vector<AIPeriodComparison> comparisons(const std::vector<DatedUsage>& usage, Date now, const AICalendar& calendar);

} // namespace kestrevane::AICalc
