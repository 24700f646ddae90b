/*
 * Turns the cached per-log records into the one snapshot of usage and cost that is shown. The
 * build first merges all logs by day, model and project, then resolves each model's price once,
 * and derives today, the last seven and fourteen days and the current month from the merged data.
 * Costs pass through a group that remembers whether some usage had no price or incomplete pricing,
 * so a sum is offered only when those flags allow it. The build also returns a basis, from which a
 * later call on the same day can refresh the activity chart without the cache.
 */
#include "ai/claude/ClaudeSnapshotBuilder.h"

#include "ai/AICalc.h"
#include "ai/AITexts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace kestrevane {

namespace {

enum class PriceClass { unpriced, incomplete, priced };

// A missing price wins over incomplete pricing: a bucket with both problems counts as unpriced.
PriceClass classify(const ClaudePrice* price, const ClaudeTokens& tokens) {
    if (price == nullptr) return PriceClass::unpriced;
    return tokens.pricingComplete ? PriceClass::priced : PriceClass::incomplete;
}

// Flags and priced sum of a group of models.
struct CostGroup {
    AICalc::CostFlags flags;
    double sum = 0;

    // Only fully priced buckets reach the sum; the other two kinds leave just a flag, so the sum
    // alone does not tell whether usage was left out.
    void add(const ClaudePrice* price, const ClaudeTokens& tokens) {
        switch (classify(price, tokens)) {
        case PriceClass::unpriced: flags.unpriced = true; break;
        case PriceClass::incomplete: flags.incomplete = true; break;
        case PriceClass::priced:
            flags.priced = true;
            sum += claudeCost(tokens, *price);
            break;
        }
    }
    // One incomplete bucket withholds the whole cost, while unpriced usage is tolerated beside
    // priced usage. A group with $2.50 priced and one unpriced model is available at 2.50, a group
    // with only unpriced models is not, and an empty group is available at 0.
    bool available() const { return !flags.incomplete && (flags.priced || !flags.unpriced); }
};

// Matches ClaudeTokens::total() for a breakdown made by claudeModelCost, whose cacheWrite already
// holds both kinds of cache write.
double breakdownTotal(const AITokenBreakdown& t) { return t.input + t.output + t.cacheWrite + t.cacheRead; }

// Sorts (key, value) pairs by value, largest first; equal values by key so that equal inputs give
// equal snapshots.
template <typename Key>
void sortByValue(std::vector<std::pair<Key, double>>& items) {
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
}

} // namespace

// Also the base that the full build fills in, so a value set here stands wherever that build
// assigns nothing.
ClaudeSnapshot emptyClaudeSnapshot() {
    ClaudeSnapshot s;
    s.costProvenance = AICostProvenance::unavailable;
    s.scanComplete = true;
    s.planLabel = aitexts::localUsagePlan();
    s.elapsedDaysThisMonth = 1;
    return s;
}

AIModelCost claudeModelCost(const std::string& model, const ClaudeTokens& tokens, const ClaudePriceTable& prices) {
    AIModelCost cost;
    cost.id = QString::fromStdString(model);
    cost.name = claudeModelDisplayName(model);
    // The two kinds of cache write are merged for display only; the cost below is taken from the
    // separate counts, since each kind has its own price.
    cost.tokens = AITokenBreakdown{tokens.input, tokens.output, tokens.cacheCreate + tokens.cacheCreate1h, tokens.cacheRead};
    const ClaudePrice* price = lookupClaudePrice(prices, model);
    if (price != nullptr && tokens.pricingComplete) {
        cost.cost = claudeCost(tokens, *price);
        cost.provenance = AICostProvenance::apiEquivalentEstimate;
    } else {
        cost.provenance = AICostProvenance::unavailable;
    }
    return cost;
}

// Models are listed by tokens, largest first. The token count covers every model, but the cost
// covers only the priced ones, so the two need not describe the same usage.
AIProjectUsage claudeProjectUsage(const QString& project, const ClaudeDayBuckets& models, const ClaudePriceTable& prices) {
    std::vector<std::pair<std::string, double>> order;
    for (const auto& [model, tokens] : models) order.emplace_back(model, tokens.total());
    sortByValue(order);
    AIProjectUsage usage;
    usage.name = project;
    CostGroup group;
    for (const auto& [model, total] : order) {
        const ClaudeTokens& tokens = models.at(model);
        AIModelCost cost = claudeModelCost(model, tokens, prices);
        usage.tokens += breakdownTotal(cost.tokens);
        usage.models.push_back(std::move(cost));
        group.add(lookupClaudePrice(prices, model), tokens);
    }
    if (group.available()) {
        usage.cost = group.sum;
        usage.provenance = AICostProvenance::apiEquivalentEstimate;
    } else {
        usage.provenance = AICostProvenance::unavailable;
    }
    return usage;
}

std::vector<double> claudeSessionActivity(const std::vector<ClaudeRecent>& samples, Date now, int bucketCount, double span) {
    std::vector<double> buckets(static_cast<std::size_t>(std::max(bucketCount, 0)), 0.0);
    // Written as a negated comparison so that a NaN span is caught too; the result then holds
    // zeros, or nothing when the count is not positive.
    if (!(span > 0) || bucketCount <= 0) {
        return buckets;
    }
    const Date start = now.adding(-span);
    const double width = span / bucketCount;
    for (const ClaudeRecent& sample : samples) {
        if (sample.date < start || sample.date > now) {
            continue;
        }
        // With 38 buckets over 18000 s each is about 473.7 s wide, so a sample 1000 s after the
        // start gives 2.11 and lands in bucket 2. A sample dated exactly now gives 38, one past
        // the end, and the clamp puts it in bucket 37.
        const double position = std::floor(sample.date.secondsSince(start) / width);
        const int index = static_cast<int>(std::clamp(position, 0.0, static_cast<double>(bucketCount - 1)));
        buckets[static_cast<std::size_t>(index)] += sample.tokens;
    }
    return buckets;
}

std::vector<NamedValue> claudeProjectShares(const std::vector<std::pair<QString, double>>& projects, double todayTotal) {
    std::vector<NamedValue> shares;
    for (const auto& [name, tokens] : projects) {
        // Each share is rounded by itself against the whole day's total, so labels need not add up
        // to 100: three equal projects show 33% each.
        const double pct = todayTotal > 0 ? std::round(tokens / todayTotal * 100) : 0.0;
        shares.push_back(NamedValue{name, tokens, QString::number(static_cast<long long>(pct)) + QLatin1Char('%')});
    }
    return shares;
}

ClaudeSnapshot buildClaudeSnapshot(const ClaudeCache& cache, Date now, const std::optional<QString>& priceFolder,
                                   const AICalendar& calendar) {
    return buildClaudeSnapshot(cache, now, loadClaudePrices(priceFolder), calendar);
}

namespace {
// The price of each model the days name, looked up once: the ids in the logs carry dates and
// suffixes that a lookup strips again on every call, and a snapshot asks for each model's price
// once per day and per project.
ClaudePriceTable resolvedPrices(const std::map<Date, ClaudeDayBuckets>& perDay, const ClaudePriceTable& prices) {
    ClaudePriceTable resolved;
    // Remembers the misses as well, so a model without a price is also looked up only once.
    std::set<std::string> unpriced;
    for (const auto& [day, models] : perDay) {
        for (const auto& [model, tokens] : models) {
            if (resolved.count(model) != 0 || unpriced.count(model) != 0) {
                continue;
            }
            if (const ClaudePrice* price = lookupClaudePrice(prices, model)) {
                resolved.emplace(model, *price);
            } else {
                unpriced.insert(model);
            }
        }
    }
    return resolved;
}
} // namespace

ClaudeSnapshot buildClaudeSnapshot(const ClaudeCache& cache, Date now, const ClaudePriceTable& allPrices,
                                   const AICalendar& calendar) {
    return buildClaudeSnapshotBasis(cache, now, allPrices, calendar).snapshot;
}

namespace {
constexpr int kActivityBuckets = 38;
constexpr double kActivitySpan = 18000;  // five hours
} // namespace

std::optional<ClaudeSnapshot> claudeSnapshotAt(const ClaudeSnapshotBasis& basis, Date now,
                                               const ClaudePriceTable& prices, const AICalendar& calendar) {
    // An empty result tells the caller to build anew. The day decides every window, and the whole
    // price table is compared, so a changed price forces a rebuild even for a model that no log
    // names.
    if (calendar.localDate(now) != basis.day || calendar.firstDayOfWeek != basis.firstDayOfWeek ||
        prices != basis.prices) {
        return std::nullopt;
    }
    // Only the activity of the last hours moves within a day: the comparisons depend on the day
    // alone and stay as built.
    ClaudeSnapshot s = basis.snapshot;
    s.sessionActivity = claudeSessionActivity(basis.recent, now, kActivityBuckets, kActivitySpan);
    return s;
}

// The steps depend on their order: prices are resolved from the merged days, the totals need those
// prices, and the gathered samples and dated costs are moved into the basis only after their last
// use here.
ClaudeSnapshotBasis buildClaudeSnapshotBasis(const ClaudeCache& cache, Date now, const ClaudePriceTable& allPrices,
                                             const AICalendar& calendar) {
    ClaudeSnapshotBasis basis;
    const QDate todayDate = calendar.localDate(now);
    const Date today = calendar.startOf(todayDate);
    // Six days back plus today makes seven. The windows start at calendar day starts because the
    // records' keys are such starts; subtracting multiples of 24 hours could miss them when the
    // clocks change.
    const Date sevenStart = calendar.startOf(todayDate.addDays(-6));
    const Date fourteenStart = calendar.startOf(todayDate.addDays(-13));
    const Date monthStart = calendar.startOf(QDate(todayDate.year(), todayDate.month(), 1));
    // Both ends are included, and days later than today are left out, as a log may carry dates
    // ahead of the clock.
    auto inWindow = [&](Date day, Date from) { return from <= day && day <= today; };

    // 1. Gather over all files.
    std::map<Date, ClaudeDayBuckets> perDay;
    std::map<QString, double> todayProjects;
    std::map<QString, ClaudeDayBuckets> monthProjects;
    std::vector<ClaudeRecent> recent;
    for (const auto& [path, record] : cache) {
        for (const auto& [day, models] : record.byDayModel) {
            for (const auto& [model, tokens] : models) {
                // Merging also combines the pricing flag: if one log's bucket is incomplete, the
                // merged bucket for that day and model is incomplete.
                perDay[day][model].add(tokens);
                // Projects are keyed by name, so logs from different folders that share a project
                // name are counted together.
                if (day == today) todayProjects[record.project] += tokens.total();
                if (inWindow(day, monthStart)) monthProjects[record.project][model].add(tokens);
            }
        }
        recent.insert(recent.end(), record.recent.begin(), record.recent.end());
    }

    const ClaudePriceTable prices = resolvedPrices(perDay, allPrices);

    // 2. Classify over the merged days.
    ClaudeDayBuckets todayModels;
    ClaudeDayBuckets monthModels;
    std::map<std::string, double> sevenDayTotals;
    std::map<std::string, double> monthUnpriced;
    CostGroup month;
    bool unpricedToday = false;
    bool dailySpendLeavesOut = false;
    for (const auto& [day, models] : perDay) {
        for (const auto& [model, tokens] : models) {
            if (day == today) todayModels[model].add(tokens);
            if (inWindow(day, sevenStart)) sevenDayTotals[model] += tokens.total();
            const ClaudePrice* price = lookupClaudePrice(prices, model);
            if (inWindow(day, monthStart)) {
                monthModels[model].add(tokens);
                month.add(price, tokens);
                if (price == nullptr) monthUnpriced[model] += tokens.total();
            }
            // Only a missing price sets these two flags; a bucket with incomplete pricing does
            // not, and shows instead through the cost group's flags.
            if (price == nullptr) {
                if (day == today) unpricedToday = true;
                if (inWindow(day, fourteenStart)) dailySpendLeavesOut = true;
            }
        }
    }

    // 3. Today.
    ClaudeTokens todayTotals;
    CostGroup todayGroup;
    for (const auto& [model, tokens] : todayModels) {
        todayTotals.add(tokens);
        todayGroup.add(lookupClaudePrice(prices, model), tokens);
    }

    // 4. Daily spend over fourteen days.
    ClaudeSnapshot s = emptyClaudeSnapshot();
    std::vector<AICalc::DatedUsage> dated;
    s.dailySpendComplete = true;
    // Runs from the oldest day to today, so today's spend is the last of the fourteen entries.
    for (int n = 13; n >= 0; --n) {
        const QDate date = todayDate.addDays(-n);
        // The zero keeps the list at fourteen entries, so positions still match days.
        if (!date.isValid()) {
            s.dailySpend.push_back(0);
            continue;
        }
        const Date day = calendar.startOf(date);
        CostGroup group;
        double tokens = 0;
        if (auto it = perDay.find(day); it != perDay.end()) {
            for (const auto& [model, bucket] : it->second) {
                tokens += bucket.total();
                group.add(lookupClaudePrice(prices, model), bucket);
            }
        }
        const std::optional<double> cost = AICalc::resolvedCost(group.flags, group.sum);
        // The chart gets 0 for a day without a known cost, while the dated entry keeps the empty
        // optional, so the comparisons can tell unknown from nothing spent.
        s.dailySpend.push_back(cost.value_or(0));
        dated.push_back(AICalc::DatedUsage{day, tokens, cost});
        if (!cost) s.dailySpendComplete = false;
    }

    // 5. Fields.
    s.tokensToday = todayTotals.total();
    s.costTodayAvailable = todayGroup.available();
    s.costToday = s.costTodayAvailable ? todayGroup.sum : 0;
    s.costMTDAvailable = month.available();
    s.costMTD = s.costMTDAvailable ? month.sum : 0;
    // Output is left out because only input can come from the cache. With 100 input, 100
    // cache-write and 800 cache-read tokens the rate is 80%.
    const double cacheBase = todayTotals.input + todayTotals.cacheCreate + todayTotals.cacheCreate1h + todayTotals.cacheRead;
    s.cacheHitPct = cacheBase > 0 ? todayTotals.cacheRead / cacheBase * 100 : 0;

    std::vector<std::pair<std::string, double>> seven(sevenDayTotals.begin(), sevenDayTotals.end());
    sortByValue(seven);
    double sevenTotal = 0;
    // The total takes in all models, not just the three listed, so their percentages may add up to
    // less than 100.
    for (const auto& item : seven) sevenTotal += item.second;
    for (std::size_t i = 0; i < seven.size() && i < 3; ++i) {
        s.models.push_back(ModelUsage{claudeModelDisplayName(seven[i].first),
                                      sevenTotal > 0 ? seven[i].second / sevenTotal * 100 : 0, seven[i].second,
                                      static_cast<int>(i)});
    }

    std::vector<std::pair<QString, double>> projects(todayProjects.begin(), todayProjects.end());
    sortByValue(projects);
    // Cut after sorting, so the six largest remain; their shares are still measured against all of
    // today's tokens.
    if (projects.size() > 6) projects.resize(6);
    s.projects = claudeProjectShares(projects, s.tokensToday);

    s.sessionActivity = claudeSessionActivity(recent, now, kActivityBuckets, kActivitySpan);

    std::vector<std::pair<std::string, double>> monthOrder;
    for (const auto& [model, tokens] : monthModels) monthOrder.emplace_back(model, tokens.total());
    sortByValue(monthOrder);
    // Each key was taken from monthModels just above, so operator[] finds an entry and adds none.
    for (const auto& [model, total] : monthOrder) s.modelCosts.push_back(claudeModelCost(model, monthModels[model], prices));

    for (const auto& [project, models] : monthProjects) s.projectUsage.push_back(claudeProjectUsage(project, models, prices));
    std::sort(s.projectUsage.begin(), s.projectUsage.end(), [](const AIProjectUsage& a, const AIProjectUsage& b) {
        if (a.tokens != b.tokens) return a.tokens > b.tokens;
        // Names are unique here, being map keys, so ties in tokens still give one fixed order.
        return a.name < b.name;
    });

    s.comparisons = AICalc::comparisons(dated, now, calendar);
    s.costProvenance = s.costMTDAvailable ? AICostProvenance::apiEquivalentEstimate : AICostProvenance::unavailable;
    std::vector<std::pair<std::string, double>> unpriced(monthUnpriced.begin(), monthUnpriced.end());
    sortByValue(unpriced);
    s.hasUnpricedUsage = !unpriced.empty();
    for (const auto& [model, tokens] : unpriced) {
        s.unpricedModels.append(claudeModelDisplayName(model));
        s.unpricedTokens += tokens;
    }
    s.unpricedToday = unpricedToday;
    s.dailySpendLeavesOut = dailySpendLeavesOut;
    s.scanComplete = true;
    s.readingOlderSessions = false;
    s.planLabel = aitexts::localUsagePlan();
    s.elapsedDaysThisMonth = todayDate.day();
    basis.snapshot = std::move(s);
    basis.day = todayDate;
    // Keeps the caller's full table rather than the resolved one, because claudeSnapshotAt
    // compares it with the table it is given.
    basis.prices = allPrices;
    basis.firstDayOfWeek = calendar.firstDayOfWeek;
    // Holds every gathered sample, not only those inside the activity window, since
    // claudeSnapshotAt filters them again for its own time.
    basis.recent = std::move(recent);
    basis.dated = std::move(dated);
    return basis;
}

} // namespace kestrevane
