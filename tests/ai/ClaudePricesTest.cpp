// Price table, price file overrides, model-name normalisation and display names.
#include "ai/claude/ClaudePrices.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Arguments are dollars per million tokens and the result is dollars per token, so 3 becomes 3e-6.
// The third and fourth are the two cache write prices; the cache read comes last.
ClaudePrice perMillion(double i, double o, double w, double w1, double r) {
    return ClaudePrice{i / 1e6, o / 1e6, w / 1e6, w1 / 1e6, r / 1e6};
}

// A null price ends only this helper, which keeps the reads below valid while the calling test
// goes on. The tolerance of 1e-15 per token, or 1e-9 dollars per million, absorbs rounding from
// the division.
void expectPrice(const ClaudePrice* actual, const ClaudePrice& expected) {
    ASSERT_NE(actual, nullptr);
    EXPECT_NEAR(actual->input, expected.input, 1e-15);
    EXPECT_NEAR(actual->output, expected.output, 1e-15);
    EXPECT_NEAR(actual->cacheWrite, expected.cacheWrite, 1e-15);
    EXPECT_NEAR(actual->cacheWrite1h, expected.cacheWrite1h, 1e-15);
    EXPECT_NEAR(actual->cacheRead, expected.cacheRead, 1e-15);
}

ClaudePriceTable loadWith(const QByteArray& content) {
    QTemporaryDir dir;
    QFile f(dir.filePath(kClaudePriceFileName));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the buffered bytes; the loader opens the file by its path and could
    // otherwise find it empty or cut short.
    f.close();
    return loadClaudePrices(dir.path());
}

} // namespace

TEST(ClaudePrices, NormalizeModelName) {
    // The fifth and sixth cases differ only in the order of the suffixes: a date followed by -v1:0
    // loses both, while -v1 followed by a date loses the date and keeps the -v1.
    struct Case { const char* in; const char* out; } cases[] = {
        {"us.anthropic.claude-sonnet-4-5-20250101-v1:0", "claude-sonnet-4-5"},
        {"claude-opus-4-1@20250101", "claude-opus-4-1"},
        {"claude-sonnet-4-5[1m]", "claude-sonnet-4-5"},
        {" \tClaude-Sonnet-4-5-20250101\u00a0", "claude-sonnet-4-5"},
        {"claude-opus-4-1-v1-20250101", "claude-opus-4-1-v1"},
        {"claude-opus-4-1-20250101-v1:0", "claude-opus-4-1"},
        {"gpt-5", "gpt-5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeClaudeModelName(c.in), c.out) << c.in;
    }
}

TEST(ClaudePrices, LookupByRecordedThenNormalisedIdentifier) {
    const ClaudePriceTable& table = builtInClaudePrices();
    EXPECT_EQ(table.size(), 17u);
    expectPrice(lookupClaudePrice(table, "claude-sonnet-4-5-20250101"), perMillion(3, 15, 3.75, 6, 0.30));
    // A neighbour of a listed model gets null, not the price of its family.
    EXPECT_EQ(lookupClaudePrice(table, "claude-sonnet-4-7"), nullptr);
    expectPrice(lookupClaudePrice(table, "claude-fable-5-1"), perMillion(10, 50, 12.5, 20, 0.25));
    // A million tokens of each kind makes the cost the plain sum of the per-million prices, 9.35
    // here.
    ClaudeTokens tokens{1e6, 1e6, 1e6, 1e6, 1e6, true};
    EXPECT_NEAR(claudeCost(tokens, *lookupClaudePrice(table, "claude-haiku-4-5")), 1 + 5 + 1.25 + 2 + 0.1, 1e-9);
}

TEST(ClaudePrices, PriceFileOverridesAndExtends) {
    ClaudePriceTable table = loadWith(R"({
        "claude-opus-4-1": {"input": 10},
        "my-model": {"input": 2, "output": 8},
        "free-model": {},
        "claude-sonnet-4-5": {"output": 0, "cacheRead": -1, "input": "9"},
        "claude-sonnet-4-5-20250101": {"cacheWrite": 4},
        "not-an-object": 5
    })");
    expectPrice(lookupClaudePrice(table, "claude-opus-4-1"), perMillion(10, 75, 18.75, 30, 1.50));
    // Of the prices left out, two stay 0 but the 1h write comes out as 4, twice the input of 2, as
    // in the built-in rows seen here (3 and 6, 10 and 20).
    expectPrice(lookupClaudePrice(table, "my-model"), perMillion(2, 8, 0, 4, 0));
    // An empty object still makes an entry, so the model is priced at zero and not unknown.
    expectPrice(lookupClaudePrice(table, "free-model"), perMillion(0, 0, 0, 0, 0));
    // The 0, the -1 and the string are each passed over, leaving the built-in price in place.
    expectPrice(lookupClaudePrice(table, "claude-sonnet-4-5"), perMillion(3, 15, 3.75, 6, 0.30));
    // Stored under the key as written, with the normalised model's prices as its base.
    expectPrice(lookupClaudePrice(table, "claude-sonnet-4-5-20250101"), perMillion(3, 15, 4, 6, 0.30));
    EXPECT_EQ(table.count("not-an-object"), 0u);
}

TEST(ClaudePrices, UnusablePriceFilesLeaveTheBuiltInTable) {
    for (const QByteArray& content : {QByteArray("[1,2]"), QByteArray("{broken"), QByteArray("")}) {
        EXPECT_EQ(loadWith(content), builtInClaudePrices());
    }
    // A folder that does not exist and no folder at all end in the same table as an unusable file.
    EXPECT_EQ(loadClaudePrices(QStringLiteral("/nonexistent/folder")), builtInClaudePrices());
    EXPECT_EQ(loadClaudePrices(std::nullopt), builtInClaudePrices());
}

TEST(ClaudePrices, DisplayNames) {
    // With nothing but dashes after the prefix there is no family or version to show, so the last
    // two come back unchanged.
    struct Case { const char* id; const char* name; } cases[] = {
        {"claude-opus-4-1", "Opus 4.1"},
        {"claude-sonnet-4-5-20250101", "Sonnet 4.5"},
        {"claude-haiku-4-5", "Haiku 4.5"},
        {"claude-fable-5", "Fable 5"},
        {"claude-opus-4-1[1m]", "Opus 4.1"},   // the context marker is not part of the version
        {"claude-sonnet-4-5[1m]", "Sonnet 4.5"},
        {"claude-3-5-haiku", "Haiku 3.5"},     // the older form: version before the family
        {"claude-3-5-sonnet-20241022", "Sonnet 3.5"},
        {"claude-3-haiku-20240307", "Haiku 3"},
        {"claude-opus-4", "Opus 4"},
        {"gpt-5", "Gpt 5"},
        {"claude-", "claude-"},
        {"claude---", "claude---"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(claudeModelDisplayName(c.id), QString::fromUtf8(c.name)) << c.id;
    }
}
