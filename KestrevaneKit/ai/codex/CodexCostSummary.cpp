/*
 * Computes the cost and usage figures of a CodexSnapshot from the ledger's turns. costSummary()
 * first sorts pointers to the turns into lists for the month, today, seven days and fourteen days,
 * then groups and prices them through the local helpers. The lists point into ledger.entries,
 * which must stay unchanged during the call. An incomplete ledger takes away the costs but not the
 * token counts, which are sums of the recorded tokens. copyCostFields() carries the same set of
 * fields over to another snapshot.
 */
#include "ai/codex/CodexCostLedger.h"

#include "ai/AICalc.h"
#include "ai/codex/CodexPrices.h"

#include <QHash>
#include <algorithm>

namespace kestrevane {

namespace {

using Entry = CodexCostLedger::Entry;
using EntryList = std::vector<const Entry*>;

// Cost of a list of entries: absent for an incomplete ledger, for an entry without a breakdown
// or with an invalid cost, and when nothing in the list had a price; otherwise the priced sum.
std::optional<double> entriesCost(const EntryList& entries, bool ledgerComplete) {
    if (!ledgerComplete) {
        return std::nullopt;
    }
    AICalc::CostFlags flags;
    double sum = 0;
    for (const Entry* entry : entries) {
        // A missing breakdown is tested before the price, so one such turn makes the cost of the
        // whole list absent, whereas a turn of a model without a price is only skipped and
        // flagged.
        if (!entry->tokens) {
            return std::nullopt;
        }
        const std::optional<AICalc::PricePerMillion> price = codex::price(entry->model);
        if (!price) {
            flags.unpriced = true;
            continue;
        }
        const std::optional<double> cost = AICalc::cost(*entry->tokens, price);
        if (!cost) {
            return std::nullopt;
        }
        sum += *cost;
        flags.priced = true;
    }
    return AICalc::resolvedCost(flags, sum);
}

// Groups entries by a key in order of first appearance.
template <typename KeyOf>
std::vector<std::pair<QString, EntryList>> groupBy(const EntryList& entries, KeyOf keyOf) {
    std::vector<std::pair<QString, EntryList>> groups;
    // Holds positions in groups, not pointers, because push_back can move the groups. Returning
    // the vector rather than walking the hash keeps the order of first appearance, which the later
    // stable sorts rely on to settle ties.
    QHash<QString, std::size_t> index;
    for (const Entry* entry : entries) {
        const QString& key = keyOf(*entry);
        const auto it = index.constFind(key);
        if (it == index.cend()) {
            index.insert(key, groups.size());
            groups.push_back({key, EntryList{entry}});
        } else {
            groups[*it].second.push_back(entry);
        }
    }
    return groups;
}

// Includes turns without a breakdown, so token totals do not shrink when a cost cannot be
// computed.
double recordedSum(const EntryList& entries) {
    double sum = 0;
    for (const Entry* entry : entries) {
        sum += entry->recordedTokens;
    }
    return sum;
}

// A turn without a breakdown does not count here, even when its model has no price.
bool isUnpricedBreakdown(const Entry& entry) { return entry.tokens && !codex::price(entry.model); }

// Gives no partial cost: the first turn that yields none drops the cost of the whole model. The
// token sums still run over the remaining turns; those in result.tokens cover only turns with a
// breakdown, so they can fall short of recordedTokens.
AIModelCost modelCost(const QString& model, const EntryList& entries, bool ledgerComplete) {
    AIModelCost result;
    result.id = model;
    result.name = model;
    bool allPriced = ledgerComplete;
    double cost = 0;
    const std::optional<AICalc::PricePerMillion> price = codex::price(model);
    for (const Entry* entry : entries) {
        if (entry->tokens) {
            result.tokens.input += entry->tokens->input;
            result.tokens.output += entry->tokens->output;
            result.tokens.cacheRead += entry->tokens->cacheRead;
        }
        if (allPriced) {
            const std::optional<double> one = entry->tokens ? AICalc::cost(*entry->tokens, price) : std::nullopt;
            if (one) {
                cost += *one;
            } else {
                allPriced = false;
            }
        }
    }
    result.tokens.cacheWrite = 0;
    result.recordedTokens = recordedSum(entries);
    if (allPriced) {
        result.cost = cost;
        result.provenance = AICostProvenance::apiEquivalentEstimate;
    } else {
        result.provenance = AICostProvenance::unavailable;
    }
    return result;
}

std::vector<AIModelCost> modelCosts(const EntryList& entries, bool ledgerComplete) {
    std::vector<AIModelCost> costs;
    for (const auto& [model, group] : groupBy(entries, [](const Entry& e) -> const QString& { return e.model; })) {
        costs.push_back(modelCost(model, group, ledgerComplete));
    }
    std::stable_sort(costs.begin(), costs.end(), [](const AIModelCost& a, const AIModelCost& b) {
        return a.recordedTokens.value_or(0) > b.recordedTokens.value_or(0);
    });
    return costs;
}

} // namespace

CodexSnapshot CodexCostLedger::costSummary(const CodexSnapshot& snapshot, Date now, const AICalendar& calendar,
                                           const CodexCostLedger& ledger) {
    CodexSnapshot result = snapshot;
    const bool complete = ledger.complete;
    const Date todayStart = calendar.startOfDay(now);
    const Date monthStart = calendar.startOfMonth(now);
    // Both periods include today, hence -6 and -13: on the 20th they start on the 14th and on the
    // 7th.
    const Date sevenStart = calendar.startOfDayAdding(now, -6);
    const Date fourteenStart = calendar.startOfDayAdding(now, -13);

    EntryList month, today, seven, fourteen;
    for (const Entry& entry : ledger.entries) {
        if (entry.date > now) {
            continue;
        }
        if (entry.date >= monthStart) {
            month.push_back(&entry);
            if (entry.date >= todayStart) {
                today.push_back(&entry);
            }
        }
        // Tested apart from the month, since these periods can begin before it: on 3 May the seven
        // days start on 27 April.
        if (entry.date >= sevenStart) {
            seven.push_back(&entry);
        }
        if (entry.date >= fourteenStart) {
            fourteen.push_back(&entry);
        }
    }

    // Today's tokens and cache hits.
    result.tokensToday = recordedSum(today);
    double cacheRead = 0;
    double base = 0;
    for (const Entry* entry : today) {
        if (entry->tokens) {
            cacheRead += entry->tokens->cacheRead;
            // Output tokens stay out of the base: 200 input and 600 cached tokens give 600 / 800,
            // or 75%. When the base is zero the rate is marked unavailable and the division is
            // skipped.
            base += entry->tokens->input + entry->tokens->cacheRead;
        }
    }
    result.cacheHitAvailable = base > 0;
    result.cacheHitPct = result.cacheHitAvailable ? std::min(cacheRead / base * 100.0, 100.0) : 0;

    // The model split of the last seven days.
    result.models.clear();
    const double sevenTotal = recordedSum(seven);
    std::vector<std::pair<QString, double>> sums;
    for (const auto& [model, group] : groupBy(seven, [](const Entry& e) -> const QString& { return e.model; })) {
        sums.emplace_back(model, recordedSum(group));
    }
    std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // Shares are of recorded tokens, so 300 and 100 give 75 and 25. The last value cycles
        // through 0, 1 and 2 by rank; the fourth model gets 0 again.
        result.models.push_back(ModelUsage{sums[i].first, sevenTotal > 0 ? sums[i].second / sevenTotal * 100.0 : 0,
                                           sums[i].second, static_cast<int>(i % 3)});
    }

    // Today's and the month's costs.
    const std::optional<double> costToday = entriesCost(today, complete);
    const std::optional<double> costMonth = entriesCost(month, complete);
    // An absent cost is stored as 0 too, so only the Available flags tell it from a real zero.
    result.costToday = costToday.value_or(0);
    result.costTodayAvailable = costToday.has_value();
    result.costMTD = costMonth.value_or(0);
    result.costMTDAvailable = costMonth.has_value();
    result.costProvenance = costMonth ? AICostProvenance::apiEquivalentEstimate : AICostProvenance::unavailable;

    // Usage that has a breakdown but no price.
    std::vector<std::pair<QString, double>> unpriced;
    // Reset because result began as a copy of snapshot and the loop below adds to this field.
    result.unpricedTokens = 0;
    for (const auto& [model, group] : groupBy(month, [](const Entry& e) -> const QString& { return e.model; })) {
        double tokens = 0;
        bool any = false;
        for (const Entry* entry : group) {
            if (isUnpricedBreakdown(*entry)) {
                tokens += entry->recordedTokens;
                any = true;
            }
        }
        if (any) {
            unpriced.emplace_back(model, tokens);
            result.unpricedTokens += tokens;
        }
    }
    std::stable_sort(unpriced.begin(), unpriced.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    result.unpricedModels.clear();
    for (const auto& [model, tokens] : unpriced) {
        result.unpricedModels.push_back(model);
    }
    result.unpricedToday = std::any_of(today.begin(), today.end(), [](const Entry* e) { return isUnpricedBreakdown(*e); });
    // Covers fourteen days rather than the month, so early in a month it can be true while
    // unpricedModels is empty.
    result.dailySpendLeavesOut =
        std::any_of(fourteen.begin(), fourteen.end(), [](const Entry* e) { return isUnpricedBreakdown(*e); });
    result.hasUnpricedUsage = !result.unpricedModels.isEmpty() || !complete;

    // The daily spend of the last 14 days and the period comparisons.
    result.dailySpend.assign(14, 0.0);
    result.dailySpendComplete = true;
    std::vector<AICalc::DatedUsage> usage;
    for (int k = 0; k < 14; ++k) {
        // Day k runs from its own start up to, but not including, the start of the next: k = 0 is
        // thirteen days ago and k = 13 is today. Both ends come from the calendar rather than from
        // adding 24 hours, and a turn exactly on a boundary falls into the later day only.
        const Date dayStart = calendar.startOfDayAdding(now, k - 13);
        const Date nextStart = calendar.startOfDayAdding(now, k - 12);
        EntryList day;
        for (const Entry& entry : ledger.entries) {
            if (entry.date >= dayStart && entry.date < nextStart) {
                day.push_back(&entry);
            }
        }
        const std::optional<double> cost = entriesCost(day, complete);
        // A day without a known cost is stored as 0 and clears dailySpendComplete; usage keeps the
        // absent value, so the comparisons receive it as distinct from zero spend.
        result.dailySpend[static_cast<std::size_t>(k)] = cost.value_or(0);
        if (!cost) {
            result.dailySpendComplete = false;
        }
        usage.push_back(AICalc::DatedUsage{dayStart, recordedSum(day), cost});
    }
    result.comparisons = AICalc::comparisons(usage, now, calendar);

    // Costs per model and per project of the month.
    result.modelCosts = modelCosts(month, complete);
    result.projectUsage.clear();
    for (const auto& [project, group] : groupBy(month, [](const Entry& e) -> const QString& { return e.project; })) {
        AIProjectUsage project_;
        project_.name = project;
        project_.tokens = recordedSum(group);
        project_.models = modelCosts(group, complete);
        // The project's cost follows entriesCost(): with 1.20 from one model and a second model
        // that has no price, it is still 1.20.
        project_.cost = entriesCost(group, complete);
        project_.provenance = project_.cost ? AICostProvenance::apiEquivalentEstimate : AICostProvenance::unavailable;
        result.projectUsage.push_back(std::move(project_));
    }
    std::stable_sort(result.projectUsage.begin(), result.projectUsage.end(),
                     [](const AIProjectUsage& a, const AIProjectUsage& b) { return a.tokens > b.tokens; });

    result.elapsedDaysThisMonth = calendar.dayOfMonth(now);
    return result;
}

// The fields here must match those costSummary() assigns; one added there but not here would keep
// its old value in the destination.
void CodexCostLedger::copyCostFields(CodexSnapshot& destination, const CodexSnapshot& source) {
    destination.tokensToday = source.tokensToday;
    destination.costToday = source.costToday;
    destination.costMTD = source.costMTD;
    destination.cacheHitPct = source.cacheHitPct;
    destination.cacheHitAvailable = source.cacheHitAvailable;
    destination.costTodayAvailable = source.costTodayAvailable;
    destination.costMTDAvailable = source.costMTDAvailable;
    destination.models = source.models;
    destination.dailySpend = source.dailySpend;
    destination.dailySpendComplete = source.dailySpendComplete;
    destination.modelCosts = source.modelCosts;
    destination.projectUsage = source.projectUsage;
    destination.comparisons = source.comparisons;
    destination.costProvenance = source.costProvenance;
    destination.hasUnpricedUsage = source.hasUnpricedUsage;
    destination.unpricedModels = source.unpricedModels;
    destination.unpricedTokens = source.unpricedTokens;
    destination.unpricedToday = source.unpricedToday;
    destination.dailySpendLeavesOut = source.dailySpendLeavesOut;
    destination.elapsedDaysThisMonth = source.elapsedDaysThisMonth;
}

} // namespace kestrevane
