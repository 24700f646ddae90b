#pragma once
// Folds the per-log records of the Claude Code reader into the one ClaudeSnapshot that the strip
// and the panels show: today's tokens and cost, month to date, cache hits, model and project
// splits, recent activity, fourteen days of spend, per-model and per-project costs, comparisons
// and the notes on usage without a price.
#include "ai/AICalc.h"
#include "ai/AICalendar.h"
#include "ai/claude/ClaudePrices.h"
#include "ai/claude/ClaudeRecords.h"
#include "core/AIModelCost.h"
#include "core/AIProjectUsage.h"
#include "core/ClaudeSnapshot.h"
#include "core/NamedValue.h"

#include <optional>
#include <utility>
#include <vector>

namespace kestrevane {

// The snapshot of `cache` at `now`, priced with loadClaudePrices(priceFolder).
ClaudeSnapshot buildClaudeSnapshot(const ClaudeCache& cache, Date now, const std::optional<QString>& priceFolder,
                                   const AICalendar& calendar);
// The same with a price table given.
ClaudeSnapshot buildClaudeSnapshot(const ClaudeCache& cache, Date now, const ClaudePriceTable& prices,
                                   const AICalendar& calendar);

// A snapshot with what it was folded from, so that a poll that found every log unchanged brings it
// up to the new time without folding every log again.
struct ClaudeSnapshotBasis {
    ClaudeSnapshot snapshot;
    QDate day;                                // the local day it was built on
    ClaudePriceTable prices;                  // the prices it was built with
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
    std::vector<ClaudeRecent> recent;         // the recent samples of every log
    std::vector<AICalc::DatedUsage> dated;    // the fourteen days of usage, oldest first
};

ClaudeSnapshotBasis buildClaudeSnapshotBasis(const ClaudeCache& cache, Date now, const ClaudePriceTable& prices,
                                             const AICalendar& calendar);
// The snapshot of the same logs at `now`, equal to a fresh build; none when `now` falls on
// another day or the prices or the calendar changed since the basis was built.
std::optional<ClaudeSnapshot> claudeSnapshotAt(const ClaudeSnapshotBasis& basis, Date now,
                                               const ClaudePriceTable& prices, const AICalendar& calendar);

// The snapshot published when no log folder is known.
ClaudeSnapshot emptyClaudeSnapshot();

AIModelCost claudeModelCost(const std::string& model, const ClaudeTokens& tokens, const ClaudePriceTable& prices);
AIProjectUsage claudeProjectUsage(const QString& project, const ClaudeDayBuckets& models, const ClaudePriceTable& prices);
// Token sums of the samples in `bucketCount` equal buckets over the `span` seconds before now.
std::vector<double> claudeSessionActivity(const std::vector<ClaudeRecent>& samples, Date now, int bucketCount,
                                          double span);
// Projects with their tokens today and their share as "N%".
std::vector<NamedValue> claudeProjectShares(const std::vector<std::pair<QString, double>>& projects, double todayTotal);

} // namespace kestrevane
