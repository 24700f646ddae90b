// The cost fields of the Codex snapshot, computed from the ledger's entries.
#include "CodexTestSupport.h"
#include "ai/codex/CodexCostLedger.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// Builds small ledgers in memory, runs them through CodexCostLedger::costSummary and checks the
// cost fields of the snapshot that comes back. The tests go through entry(), ledgerOf() and
// summary(), which fix the calendar and, unless a test passes another time, set the moment to noon
// on 14 December 2026, so that today, the last 14 days and the month can be worked out by hand.
// Expected costs follow from token counts and a price per million tokens. The last test takes such
// a snapshot and checks how copyCostFields merges its costs into another.
const AICalendar kCalendar{};

CodexCostLedger::Entry entry(const char* date, const char* model, double recorded,
                             std::optional<AITokenBreakdown> tokens, const char* project = "/p") {
    // The counter lives across calls, so two entries get different ids even when their date, model
    // and project are equal.
    static int next = 0;
    return CodexCostLedger::Entry{std::to_string(++next), at(date), model, project, recorded, tokens};
}

// The flag belongs to the ledger as a whole and is separate from an entry that lacks a breakdown:
// with false the summary withholds its costs while tokens still count.
CodexCostLedger ledgerOf(std::initializer_list<CodexCostLedger::Entry> entries, bool complete = true) {
    CodexCostLedger ledger;
    ledger.complete = complete;
    for (const auto& e : entries) ledger.entries.push_back(e);
    return ledger;
}

CodexSnapshot summary(const CodexCostLedger& ledger, const char* now = "2026-12-14T12:00:00Z") {
    return CodexCostLedger::costSummary(CodexSnapshot::empty(), at(now), kCalendar, ledger);
}

// The four numbers are input, output, cache write and cache read tokens. At the gpt-5 input price
// of 1.25 per million this breakdown costs exactly 1.25, the figure several expectations below
// rest on.
const AITokenBreakdown kMillionIn{1e6, 0, 0, 0};

} // namespace

TEST(CodexCostSummary, EmptyAndIncompleteLedgers) {
    const CodexSnapshot empty = summary(ledgerOf({}));
    EXPECT_EQ(empty.tokensToday, 0);
    // No usage is a known cost of zero, not an unknown one, so the costs count as available here.
    EXPECT_TRUE(empty.costTodayAvailable);
    EXPECT_TRUE(empty.costMTDAvailable);
    EXPECT_EQ(empty.costProvenance, AICostProvenance::apiEquivalentEstimate);
    EXPECT_TRUE(empty.models.empty());
    EXPECT_EQ(empty.dailySpend, std::vector<double>(14, 0.0));
    EXPECT_TRUE(empty.dailySpendComplete);
    EXPECT_FALSE(empty.cacheHitAvailable);
    EXPECT_FALSE(empty.hasUnpricedUsage);
    EXPECT_EQ(empty.comparisons.size(), 2u);
    // The current day counts as elapsed: 14 on the 14th and, in a later case, 1 on the 1st.
    EXPECT_EQ(empty.elapsedDaysThisMonth, 14);

    const CodexSnapshot incomplete = summary(ledgerOf({entry("2026-12-14T10:00:00Z", "gpt-5", 1e6, kMillionIn)}, false));
    EXPECT_FALSE(incomplete.costTodayAvailable);
    EXPECT_FALSE(incomplete.costMTDAvailable);
    // This zero is a filler. costTodayAvailable is what tells it from the real zero of the empty
    // ledger above.
    EXPECT_EQ(incomplete.costToday, 0);
    EXPECT_EQ(incomplete.costProvenance, AICostProvenance::unavailable);
    EXPECT_EQ(incomplete.dailySpend, std::vector<double>(14, 0.0));
    EXPECT_FALSE(incomplete.dailySpendComplete);
    EXPECT_TRUE(incomplete.hasUnpricedUsage);
    EXPECT_EQ(incomplete.tokensToday, 1e6) << "tokens still count";
    ASSERT_EQ(incomplete.modelCosts.size(), 1u);
    EXPECT_FALSE(incomplete.modelCosts[0].cost);
}

TEST(CodexCostSummary, PricedUnpricedAndMissingBreakdowns) {
    // One priced and one unpriced model: the month's cost is the priced part.
    const CodexSnapshot mixed = summary(ledgerOf({
        entry("2026-12-14T10:00:00Z", "gpt-5", 1e6, kMillionIn),
        entry("2026-12-13T10:00:00Z", "house-model", 3e6, AITokenBreakdown{3e6, 0, 0, 0}),
    }));
    EXPECT_TRUE(mixed.costMTDAvailable);
    EXPECT_DOUBLE_EQ(mixed.costMTD, 1.25);
    EXPECT_EQ(mixed.unpricedModels, QStringList{"house-model"});
    EXPECT_EQ(mixed.unpricedTokens, 3e6);
    // The unpriced entry is dated 13 December, so it marks the month and the 14 days but not
    // today.
    EXPECT_FALSE(mixed.unpricedToday);
    EXPECT_TRUE(mixed.dailySpendLeavesOut);
    EXPECT_TRUE(mixed.hasUnpricedUsage);
    ASSERT_EQ(mixed.modelCosts.size(), 2u);
    EXPECT_EQ(mixed.modelCosts[0].id, "house-model") << "largest recorded tokens first";
    EXPECT_FALSE(mixed.modelCosts[0].cost);
    EXPECT_EQ(mixed.modelCosts[0].provenance, AICostProvenance::unavailable);
    EXPECT_DOUBLE_EQ(*mixed.modelCosts[1].cost, 1.25);

    // A model the price table does not name is reported unpriced beside a priced one, never
    // costed at a neighbour's price (gpt-5.1-codex-max is not gpt-5-codex).
    const CodexSnapshot max = summary(ledgerOf({
        entry("2026-12-14T10:00:00Z", "gpt-5-codex", 3e6, AITokenBreakdown{1e6, 1e6, 0, 1e6}),
        entry("2026-12-14T10:30:00Z", "gpt-5.1-codex-max", 3e6, AITokenBreakdown{1e6, 1e6, 0, 1e6}),
        entry("2026-12-14T11:00:00Z", "gpt-9-preview", 10, AITokenBreakdown{10, 0, 0, 0}),
    }));
    EXPECT_TRUE(max.costMTDAvailable);
    // The gpt-5-codex entry holds a million tokens each of input, output and cache reads, priced
    // at 1.25, 10 and 0.125. The two unpriced models add nothing to the sum.
    EXPECT_DOUBLE_EQ(max.costMTD, 1.25 + 10 + 0.125);
    // The extra parentheses are needed because the preprocessor does not group by braces and would
    // split the macro's arguments at the comma in the list.
    EXPECT_EQ(max.unpricedModels, (QStringList{"gpt-5.1-codex-max", "gpt-9-preview"}));
    EXPECT_TRUE(max.unpricedToday);

    // Only an unpriced model: no cost.
    const CodexSnapshot unpriced = summary(ledgerOf({entry("2026-12-14T10:00:00Z", "Unknown model", 10, AITokenBreakdown{10, 0, 0, 0})}));
    EXPECT_FALSE(unpriced.costMTDAvailable);
    EXPECT_EQ(unpriced.costProvenance, AICostProvenance::unavailable);
    EXPECT_TRUE(unpriced.unpricedToday);

    // An entry without a breakdown makes the month's, its model's and its project's cost absent.
    const CodexSnapshot missing = summary(ledgerOf({
        entry("2026-12-14T10:00:00Z", "gpt-5", 1e6, kMillionIn, "/a"),
        entry("2026-12-14T11:00:00Z", "gpt-5", 5e6, std::nullopt, "/b"),
    }));
    EXPECT_FALSE(missing.costMTDAvailable);
    ASSERT_EQ(missing.modelCosts.size(), 1u);
    EXPECT_FALSE(missing.modelCosts[0].cost);
    EXPECT_EQ(missing.modelCosts[0].recordedTokens, 6e6);
    ASSERT_EQ(missing.projectUsage.size(), 2u);
    EXPECT_EQ(missing.projectUsage[0].name, "/b");
    EXPECT_FALSE(missing.projectUsage[0].cost);
    // The gap stays with the project that has it: /a keeps its 1.25 although the month and the
    // shared model gpt-5 have no cost.
    EXPECT_DOUBLE_EQ(*missing.projectUsage[1].cost, 1.25);
    EXPECT_FALSE(missing.unpricedToday) << "no breakdown is not unpriced";
}

TEST(CodexCostSummary, WindowsCacheHitsAndModelSplit) {
    const CodexSnapshot s = summary(ledgerOf({
        entry("2026-11-20T10:00:00Z", "gpt-5", 50, AITokenBreakdown{50, 0, 0, 0}),       // outside 14 days
        entry("2026-12-01T00:05:00Z", "gpt-6-sol", 100, AITokenBreakdown{100, 0, 0, 0}), // 14 days, month
        entry("2026-12-08T00:00:00Z", "gpt-5-mini", 10, AITokenBreakdown{10, 0, 0, 0}),  // first of 7 days
        entry("2026-12-14T00:00:00Z", "gpt-5", 1000, AITokenBreakdown{800, 0, 0, 200}),  // start of today
        entry("2026-12-14T09:00:00Z", "gpt-6-luna", 30, std::nullopt),
        entry("2026-12-14T09:30:00Z", "gpt-5.4", 20, AITokenBreakdown{20, 0, 0, 0}),
        entry("2026-12-14T12:00:01Z", "gpt-5", 7777, AITokenBreakdown{7777, 0, 0, 0}),   // after now
    }));
    // 1000 + 30 + 20: midnight itself belongs to today, an entry without a breakdown still counts
    // its recorded tokens, and the 7777 dated one second after now are left out.
    EXPECT_EQ(s.tokensToday, 1050);
    EXPECT_TRUE(s.cacheHitAvailable);
    // Cache reads over input plus cache reads of today's entries with a breakdown: 200 / (800 +
    // 200 + 20). The 30 tokens of gpt-6-luna have no breakdown and enter neither side.
    EXPECT_NEAR(s.cacheHitPct, 200.0 / 1020.0 * 100, 1e-9);
    ASSERT_EQ(s.models.size(), 4u);
    EXPECT_EQ(s.models[0].name, "gpt-5");
    // Roles follow the order by tokens, 1000, 30, 20 and 10, and start over after three, so the
    // fourth model is back at 0.
    EXPECT_EQ(s.models[0].colorRole, 0);
    EXPECT_EQ(s.models[1].colorRole, 1);
    EXPECT_EQ(s.models[2].colorRole, 2);
    EXPECT_EQ(s.models[3].name, "gpt-5-mini");
    EXPECT_EQ(s.models[3].colorRole, 0);
    // The split covers seven days, so its total is 1000 + 30 + 20 + 10 = 1060, without the 100
    // tokens of 1 December.
    EXPECT_NEAR(s.models[0].pct, 1000.0 / 1060.0 * 100, 1e-9);
    ASSERT_EQ(s.dailySpend.size(), 14u);
    EXPECT_FALSE(s.dailySpendComplete) << "today holds an entry without breakdown";
    // One entry without a breakdown blanks the whole day, even though gpt-5 has priced tokens on
    // it.
    EXPECT_EQ(s.dailySpend[13], 0);
    EXPECT_NEAR(s.dailySpend[0], 100 * 2.0 / 1e6, 1e-15) << "Dec 1 is the oldest of the 14 days";
    // Index 7 is 8 December. The expected amounts are tiny, here 0.0000025, so the tolerance has
    // to be far smaller for the check to mean anything.
    EXPECT_NEAR(s.dailySpend[7], 10 * 0.25 / 1e6, 1e-15);
    // The month holds Dec 1 on; today's entries are not dated after now.
    double monthTokens = 0;
    for (const AIModelCost& cost : s.modelCosts) monthTokens += cost.recordedTokens.value_or(0);
    // 100 + 10 + 1000 + 30 + 20; the November entry and the one after now are missing from the
    // sum.
    EXPECT_EQ(monthTokens, 1160);

    // On the 1st at 00:05 the month holds only today's entries, the daily spend the days before.
    const CodexSnapshot first = summary(ledgerOf({
        entry("2026-11-30T23:00:00Z", "gpt-5", 1e6, kMillionIn),
        entry("2026-12-01T00:01:00Z", "gpt-5", 1e6, kMillionIn),
    }), "2026-12-01T00:05:00Z");
    EXPECT_DOUBLE_EQ(first.costMTD, 1.25);
    EXPECT_DOUBLE_EQ(first.dailySpend[12], 1.25);
    EXPECT_DOUBLE_EQ(first.dailySpend[13], 1.25);
    EXPECT_EQ(first.models.size(), 1u);
    // The model split reaches back over the month boundary and holds both entries, while costMTD
    // above holds one.
    EXPECT_EQ(first.models[0].tokens, 2e6);
    EXPECT_EQ(first.elapsedDaysThisMonth, 1);
}

TEST(CodexCostSummary, CopyCostFieldsCopiesExactlyTheCostFields) {
    CodexSnapshot source = summary(ledgerOf({entry("2026-12-14T10:00:00Z", "gpt-5", 1e6, kMillionIn)}));
    source.sessionPct = 77;
    source.planLabel = "PRO";
    CodexSnapshot destination = CodexSnapshot::empty();
    destination.sessionPct = 5;
    CodexCostLedger::copyCostFields(destination, source);
    // Starting from the source and putting back the two fields that must not travel lets one
    // comparison of whole snapshots catch both a cost field left behind and another field
    // overwritten.
    CodexSnapshot expected = source;
    expected.sessionPct = 5;
    expected.planLabel = CodexSnapshot::empty().planLabel;
    EXPECT_EQ(destination, expected);
}
