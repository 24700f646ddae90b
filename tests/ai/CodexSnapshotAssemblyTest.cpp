// Limit rules of the Codex snapshot: the reading that counts, its fields, burn rate, plan label
// and the age of the data; and the price table.
#include "CodexTestSupport.h"
#include "ai/codex/CodexPrices.h"
#include "ai/codex/CodexSnapshotAssembly.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// A primary window of 300 minutes is the only limit in the event. With limitId left out,
// buildSnapshot treats the reading like one named "codex", so the default stands for a main
// reading.
CodexEvent limitEvent(const char* ts, double pct, std::optional<double> resetsAt = {},
                      std::optional<QString> limitId = {}) {
    CodexTokenEvent usage;
    usage.timestamp = at(ts);
    usage.primary = CodexLimitWindow{pct, 300, resetsAt};
    usage.limitID = limitId;
    return CodexEvent{std::nullopt, usage};
}

} // namespace

// The rate is the sum of the rises between neighbouring samples, divided by the hours they span.
// Samples count when they share the newest one's reset time and lie at most an hour before it;
// fewer than two of them, or a span of zero, gives 0.
TEST(CodexSnapshotAssembly, BurnRate) {
    const Date t0 = at("2026-12-14T11:00:00Z");
    const auto s = [&](double minutes, double pct, std::optional<double> reset = 100.0) {
        return codex::BurnSample{t0.adding(minutes * 60), pct, reset};
    };
    struct Case {
        const char* what;
        std::vector<codex::BurnSample> samples;
        double rate;
    };
    // In the third case the rises 10 to 12 and 11 to 15 make six points in half an hour, so 12 per
    // hour; the drop to 11 counts as nothing. In the hour case the sample at minute 0 falls out,
    // while the one at minute 50, exactly an hour before the newest, stays: 10 points in one hour.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {s(0, 10)}, 0},
        {"drops add nothing", {s(0, 10), s(10, 12), s(20, 11), s(30, 15)}, 12},
        {"unsorted input is sorted by date", {s(30, 15), s(0, 10), s(20, 11), s(10, 12)}, 12},
        {"reset changed at the newest sample", {s(0, 10), s(10, 30), s(20, 2, 200.0)}, 0},
        {"older than an hour before the newest", {s(0, 90), s(50, 10), s(110, 20)}, 10 / (60.0 / 60)},
        {"equal dates", {s(5, 10), s(5, 20)}, 0},
        {"no reset times on both", {s(0, 10, std::nullopt), s(60, 14, std::nullopt)}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(codex::burnRate(c.samples), c.rate, 1e-9) << c.what;
    }
}

TEST(CodexSnapshotAssembly, AgeTextAndPlanLabel) {
    // Ages are cut down, not rounded: 59.9 seconds reads 59s and 3599 reads 59m. A unit starts
    // exactly at its own length, 60, 3600 or 86400 seconds. A negative age is held at 0s.
    const std::pair<double, const char*> ages[] = {
        {59.9, "59s ago"}, {60, "1m ago"}, {3599, "59m ago"}, {3600, "1h ago"},
        {86399, "23h ago"}, {86400, "1d ago"}, {-5, "0s ago"}, {300, "5m ago"},
    };
    for (const auto& [seconds, text] : ages) {
        EXPECT_EQ(codex::ageText(seconds), QString::fromUtf8(text)) << seconds;
    }
    const std::pair<std::optional<QString>, const char*> plans[] = {
        {QString("pro"), "PRO"}, {QString("Pro"), "PRO"}, {QString("prolite"), "PROLITE"},
        {QString("free"), "FREE"}, {QString("team"), "TEAM"}, {QString(""), "—"}, {std::nullopt, "—"},
    };
    for (const auto& [plan, label] : plans) {
        EXPECT_EQ(codex::planLabel(plan), QString::fromUtf8(label));
    }
}

TEST(CodexSnapshotAssembly, ApplyLimitsTakesEachWindowFieldOnItsOwn) {
    // The same snapshot goes through each call below, so a later call has to overwrite what an
    // earlier one set.
    CodexSnapshot snapshot = CodexSnapshot::empty();
    CodexLimitReading reading;
    reading.timestamp = kNow.adding(-86400);
    reading.planType = "pro";
    // The missing percentage reads as 0, yet the length of 120 minutes and the reset time are
    // still taken.
    reading.primary = CodexLimitWindow{std::nullopt, 120, 1797256800.0};
    // The opposite mix: 55 percent alone is enough for a weekly limit, and the length falls back
    // to 10080 minutes, which is a week.
    reading.secondary = CodexLimitWindow{55, std::nullopt, std::nullopt};
    codex::applyLimits(reading, snapshot, kNow, 3.5);
    EXPECT_TRUE(snapshot.usageAvailable);
    EXPECT_TRUE(snapshot.hasWeeklyLimit);
    EXPECT_EQ(snapshot.sessionPct, 0);
    EXPECT_EQ(snapshot.weeklyPct, 55);
    EXPECT_EQ(snapshot.sessionWindowMin, 120);
    EXPECT_EQ(snapshot.weeklyWindowMin, 10080);
    EXPECT_EQ(snapshot.sessionResetAt, Date::fromUnix(1797256800.0));
    EXPECT_FALSE(snapshot.weeklyResetAt);
    EXPECT_EQ(snapshot.planLabel, "PRO");
    EXPECT_EQ(snapshot.burnPctPerHour, 3.5);
    EXPECT_EQ(snapshot.dataAge, "1d ago");
    EXPECT_FALSE(snapshot.stale);  // exactly one day is not stale
    // One second past a day turns the data stale, so the limit itself still counts as fresh.
    reading.timestamp = kNow.adding(-86401);
    codex::applyLimits(reading, snapshot, kNow, 0);
    EXPECT_TRUE(snapshot.stale);
    // A secondary window without a percentage is ignored; without a reading everything resets.
    reading.secondary = CodexLimitWindow{std::nullopt, 99, 1.0};
    // Now neither window has a percentage, so usage becomes unavailable, although the primary
    // still carries a length and a reset time.
    codex::applyLimits(reading, snapshot, kNow, 0);
    EXPECT_FALSE(snapshot.hasWeeklyLimit);
    EXPECT_FALSE(snapshot.usageAvailable);
    EXPECT_EQ(snapshot.weeklyWindowMin, 10080);
    // Without a reading the age is counted from the last event: 120 seconds give 2m. The rate of 9
    // passed in below is dropped, and stale goes back to false.
    snapshot.lastEventAt = kNow.adding(-120);
    codex::applyLimits(std::nullopt, snapshot, kNow, 9);
    EXPECT_EQ(snapshot.planLabel, "—");
    EXPECT_FALSE(snapshot.limitEventAt);
    EXPECT_EQ(snapshot.burnPctPerHour, 0);
    EXPECT_EQ(snapshot.dataAge, "2m ago");
    EXPECT_FALSE(snapshot.stale);
}

TEST(CodexSnapshotAssembly, BuildSnapshotChoosesTheMainLimitReading) {
    const CodexEvent model{QString("gpt-5"), std::nullopt};
    EXPECT_FALSE(codex::buildSnapshot({model}, kNow, kNow)) << "no token event: nothing to build";

    // Token events without limits: no usage, dates from the last token timestamp.
    CodexTokenEvent plain;
    plain.timestamp = at("2026-12-14T11:30:00Z");
    // The last event sets no timestamp and must not wipe out the 11:30 of the one before it.
    auto built = codex::buildSnapshot({model, CodexEvent{std::nullopt, plain}, CodexEvent{std::nullopt, CodexTokenEvent{}}},
                                      at("2026-12-14T11:59:00Z"), kNow);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->snapshot.scanComplete);
    EXPECT_FALSE(built->snapshot.usageAvailable);
    EXPECT_FALSE(built->reading);
    EXPECT_EQ(built->snapshot.planLabel, "—");
    EXPECT_EQ(built->snapshot.lastEventAt, plain.timestamp);
    EXPECT_EQ(built->snapshot.dataAge, "0s ago") << "the service's next age refresh fills it in";
    EXPECT_TRUE(built->snapshot.tasks.empty());

    // A non-"codex" limit after a "codex" one is ignored.
    built = codex::buildSnapshot({limitEvent("2026-12-14T11:00:00Z", 10, 100.0),
                                  limitEvent("2026-12-14T11:30:00Z", 20, 100.0),
                                  limitEvent("2026-12-14T11:40:00Z", 90, 100.0, QString("other"))},
                                 kNow, kNow);
    ASSERT_TRUE(built && built->reading);
    EXPECT_EQ(built->snapshot.sessionPct, 20);
    // Ten points in half an hour make 20 per hour. Had the reading of 90 counted, it would be 80
    // points in 40 minutes, or 120 per hour.
    EXPECT_NEAR(built->snapshot.burnPctPerHour, 20, 1e-9);
    // A "codex" one after other limits is taken and restarts the burn samples.
    built = codex::buildSnapshot({limitEvent("2026-12-14T11:00:00Z", 10, 100.0, QString("other")),
                                  limitEvent("2026-12-14T11:10:00Z", 50, 100.0, QString("other")),
                                  limitEvent("2026-12-14T11:30:00Z", 20, 100.0, QString("codex"))},
                                 kNow, kNow);
    ASSERT_TRUE(built && built->reading);
    EXPECT_EQ(built->reading->limitID, QString("codex"));
    EXPECT_EQ(built->snapshot.sessionPct, 20);
    // One "codex" sample alone gives no rate. With the two earlier ones kept, the rise from 10 to
    // 50 within 30 minutes would give 80.
    EXPECT_EQ(built->snapshot.burnPctPerHour, 0);
    // Only other limits: the last of them is the reading (the service looks for a main one).
    built = codex::buildSnapshot({limitEvent("2026-12-14T11:10:00Z", 50, 100.0, QString("other"))}, kNow, kNow);
    ASSERT_TRUE(built && built->reading);
    EXPECT_FALSE(built->reading->isMain());
}

TEST(CodexPrices, ExactNamesOnly) {
    struct Case {
        const char* model;
        std::optional<std::array<double, 4>> rates;
    };
    using R = std::array<double, 4>;
    // Rates stand in the order input, output, cache write, cache read. The unpriced rows show that
    // case, a leading space and an added suffix each prevent a match.
    const Case cases[] = {
        // The whole table, row by row.
        {"gpt-5", R{1.25, 10, 0, 0.125}},
        {"gpt-5-2025-08-07", R{1.25, 10, 0, 0.125}},
        {"gpt-5-codex", R{1.25, 10, 0, 0.125}},
        {"gpt-5-mini", R{0.25, 2, 0, 0.025}},
        {"gpt-5-mini-2025-08-07", R{0.25, 2, 0, 0.025}},
        {"gpt-5.3-codex", R{1.75, 14, 0, 0.175}},
        {"gpt-5.4", R{2.5, 15, 0, 0.25}},
        {"gpt-5.4-2026-03-05", R{2.5, 15, 0, 0.25}},
        {"gpt-6-astra", R{10, 50, 0, 1}},
        {"gpt-6-sol", R{2, 10, 0, 0.2}},
        {"gpt-6.1-sol", R{2, 10, 0, 0.1}},
        {"gpt-6-luna", R{0.1, 0.5, 0, 0.01}},
        {"gpt-5.6-sol", R{4, 20, 0, 0.4}},
        {"gpt-5.6-terra", R{2, 12, 0, 0.2}},
        {"gpt-5.6-luna", R{0.2, 1.2, 0, 0.02}},
        // Anything else is unpriced, however close to a priced name or however common.
        {"GPT-5-CODEX", std::nullopt},
        {"gpt-5-codex-high", std::nullopt},
        {"gpt-5.4-mini", std::nullopt},
        {"gpt-5.1-codex-max", std::nullopt},
        {"gpt-5.1-codex", std::nullopt},
        {"Unknown model", std::nullopt},
        {" gpt-5", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto price = codex::price(QString::fromLatin1(c.model));
        // This has to be an ASSERT: it ends the test when just one side has a value, so the
        // dereference of c.rates below is valid whenever price is set.
        ASSERT_EQ(price.has_value(), c.rates.has_value()) << c.model;
        if (price) {
            EXPECT_EQ((std::array<double, 4>{price->input, price->output, price->cacheWrite, price->cacheRead}), *c.rates)
                << c.model;
        }
    }
    // Rates are per million tokens, so a million in the first slot costs exactly the input rate,
    // and a million in the last slot the cache read rate.
    EXPECT_NEAR(*AICalc::cost(AITokenBreakdown{1e6, 0, 0, 0}, codex::price("gpt-5.6-luna")), 0.2, 1e-12);
    EXPECT_NEAR(*AICalc::cost(AITokenBreakdown{0, 0, 0, 1e6}, codex::price("gpt-5.6-luna")), 0.02, 1e-12);
}
