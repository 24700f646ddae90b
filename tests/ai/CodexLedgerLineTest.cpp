// What one rollout line does to the cost ledger's file state.
#include "CodexTestSupport.h"
#include "ai/codex/CodexCostLedger.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// Feeds single rollout lines to CodexCostLedger::handleLine and checks what they leave in one
// FileCache. Lines act in order on shared state: context lines set model, project and the history
// flag, and token lines compare their cumulative total with the stored one before they add an
// entry. A line that may hide a turn marks the file incomplete with a date instead of adding an
// entry. The last test ties entry ids to the line's content and the model, so the same turn gets
// the same id in different files.
const Date kWindowStart = at("2026-12-01T00:00:00Z");

// Holds the state that one file carries from line to line. The context points at this object's own
// decoder, so use the runner where it was created: a copy would still point at the first object's
// decoder.
struct LineRunner {
    CodexLineDecoder decoder;
    CodexCostLedger::FileCache file = CodexCostLedger::FileCache::fresh(7);
    CodexCostLedger::LineContext context{kWindowStart, 100, kNow, &decoder};

    // Cuts the text at newlines and passes each line on without its newline. The text must end in
    // a newline: otherwise find returns npos, end + 1 wraps to 0 and the loop starts again at the
    // first line.
    void feed(const std::string& lines) {
        std::size_t pos = 0;
        while (pos < lines.size()) {
            const std::size_t end = lines.find('\n', pos);
            CodexCostLedger::handleLine(std::string_view(lines).substr(pos, end - pos), file, context);
            pos = end + 1;
        }
    }
};

} // namespace

TEST(CodexLedgerLine, SessionContextSetsModelProjectAndHistoryFlag) {
    struct Case {
        json payload;
        bool inherits;
    };
    // An empty forked_from_id does not keep parent_thread_id from setting the flag. A history_base
    // object counts once it has content, while a number or null in the id fields does not count.
    const Case cases[] = {
        {{{"forked_from_id", ""}, {"parent_thread_id", "t-1"}}, true},
        {{{"forked_from_id", "abc"}}, true},
        {{{"history_base", json::object()}}, false},
        {{{"history_base", {{"id", 1}}}}, true},
        {{{"forked_from_id", 5}, {"parent_thread_id", nullptr}}, false},
    };
    for (const Case& c : cases) {
        // The flag is state of the file, so each case starts with a new one.
        LineRunner run;
        run.feed(sessionMeta(c.payload));
        EXPECT_EQ(run.file.inheritsHistory, c.inherits) << c.payload.dump();
        EXPECT_TRUE(run.file.complete);
    }
    LineRunner run;
    run.feed(sessionMeta({{"model", "gpt-5"}, {"cwd", "/work/app"}}));
    EXPECT_EQ(run.file.model, "gpt-5");
    EXPECT_EQ(run.file.project, "/work/app");
    // An empty cwd keeps the project but an empty model is taken.
    run.feed(turnContext("", ""));
    EXPECT_EQ(run.file.model, "");
    EXPECT_EQ(run.file.project, "/work/app");
    // Entries keep the attribution in force at their line.
    run.feed(turnContext("gpt-5-codex", "/work/a") + turn("2026-12-14T10:00:00Z", 100, 10, 110) +
             turnContext("gpt-5-mini", "/work/b") + turn("2026-12-14T10:01:00Z", 100, 10, 220));
    ASSERT_EQ(run.file.entries.size(), 2);
    EXPECT_EQ(run.file.entries[0].model, "gpt-5-codex");
    EXPECT_EQ(run.file.entries[0].project, "/work/a");
    EXPECT_EQ(run.file.entries[1].model, "gpt-5-mini");
    EXPECT_EQ(run.file.entries[1].project, "/work/b");
}

TEST(CodexLedgerLine, RecordedTokensFromTheCumulativeTotal) {
    // previousCumulative is the file's state before the line, lastTotal and cumulative are what
    // the line reports, and the last two fields are expected results.
    struct Case {
        const char* what;
        bool inherits;
        std::optional<double> previousCumulative;
        double lastTotal;
        std::optional<double> cumulative;
        double recorded;
        bool breakdown;
    };
    // The step from the old cumulative to the new one decides. 10000 to 12000 is 2000 but the turn
    // reports 1500, so 2000 is recorded without a breakdown, since the breakdown covers just a
    // part. A fresh file starts from zero and records all 50000, while a forked one takes the
    // turn's 1200 because the rest is inherited. A step backwards, or one of 1500.5 against 1500,
    // falls back to the turn's own total with its breakdown.
    const Case cases[] = {
        {"fresh file, first event", false, std::nullopt, 1200, 1200, 1200, true},
        {"forked file, first event", true, std::nullopt, 1200, 50000, 1200, true},
        {"fresh file, first event with history", false, std::nullopt, 1200, 50000, 50000, false},
        {"turns missed", false, 10000, 1500, 12000, 2000, false},
        {"one turn", false, 10000, 1500, 11500, 1500, true},
        {"counter went back", false, 10000, 1500, 3000, 1500, true},
        {"within half a token", false, 10000, 1500, 11500.5, 1500, true},
        {"no cumulative", false, 10000, 1500, std::nullopt, 1500, true},
    };
    for (const Case& c : cases) {
        LineRunner run;
        run.file.inheritsHistory = c.inherits;
        run.file.cumulative = c.previousCumulative;
        const std::string total = c.cumulative ? json{{"total_tokens", *c.cumulative}}.dump() : "";
        // Input and output add up to lastTotal, for example 1400 + 100 = 1500. The breakdown is
        // therefore consistent in itself, and a missing one can come only from the cumulative
        // comparison.
        run.feed(tokenLine("2026-12-14T10:00:00Z", usage(c.lastTotal - 100, 0, 100), total));
        ASSERT_EQ(run.file.entries.size(), 1) << c.what;
        EXPECT_EQ(run.file.entries[0].recordedTokens, c.recorded) << c.what;
        EXPECT_EQ(run.file.entries[0].tokens.has_value(), c.breakdown) << c.what;
        // The stored total follows the line in each case: it also goes down to 3000, and it is
        // cleared when the line has none.
        EXPECT_EQ(run.file.cumulative, c.cumulative) << c.what;
        EXPECT_TRUE(run.file.complete) << c.what;
    }
}

TEST(CodexLedgerLine, BreakdownConsistency) {
    struct Case {
        double input, cached, output, total;
        std::optional<AITokenBreakdown> breakdown;
    };
    // Input must cover the cached part, and input plus output must match the total within half a
    // token. 1000 + 100 against 1100.5 passes, against 1101 it does not. Cached tokens are taken
    // out of the input, so 1000 with 200 cached gives 800 and 200. The event reader is more
    // lenient: it turns more cached than input into an input of 0.
    const Case cases[] = {
        {1000, 1200, 100, 1100, std::nullopt},
        {1000, 200, 100, 1100, AITokenBreakdown{800, 100, 0, 200}},
        {1000, 200, 100, 1101, std::nullopt},
        {1000, 200, 100, 1100.5, AITokenBreakdown{800, 100, 0, 200}},
    };
    for (const Case& c : cases) {
        LineRunner run;
        run.feed(tokenLine("2026-12-14T10:00:00Z", usage(c.input, c.cached, c.output, c.total)));
        ASSERT_EQ(run.file.entries.size(), 1);
        EXPECT_EQ(run.file.entries[0].tokens, c.breakdown) << c.total;
        // The total is recorded even where the breakdown is dropped, so 1101 still counts.
        EXPECT_EQ(run.file.entries[0].recordedTokens, c.total);
    }
    // A count as a string or a negative count is missing: no breakdown, and without a total the
    // turn is lost.
    LineRunner run;
    run.feed(tokenLine("2026-12-14T10:00:00Z", R"({"input_tokens":"1000","cached_input_tokens":0,"output_tokens":100,"total_tokens":1100})"));
    // input_tokens is unusable here but the total of 1100 can be read, so the turn is kept.
    ASSERT_EQ(run.file.entries.size(), 1);
    EXPECT_FALSE(run.file.entries[0].tokens);
    run.feed(tokenLine("2026-12-14T10:01:00Z", R"({"input_tokens":1,"cached_input_tokens":0,"output_tokens":1,"total_tokens":-2})"));
    EXPECT_EQ(run.file.entries.size(), 1);
    EXPECT_FALSE(run.file.complete);
    // The loss is dated by the line's own timestamp, not by the context's kNow.
    EXPECT_EQ(run.file.incompleteAt, at("2026-12-14T10:01:00Z"));
}

TEST(CodexLedgerLine, LinesThatAreIgnoredOrLoseATurn) {
    struct Case {
        const char* what;
        std::string line;
        bool complete;
        std::optional<Date> incompleteAt;
    };
    // A line that cannot be read as an object with a payload object may have been a turn, so it
    // costs completeness. A readable line of another kind, or a token count with null info, loses
    // nothing. Once info is an object, a missing last total is a lost turn, dated by the line or,
    // without a usable timestamp, by kNow. Turns before the window or with zero tokens are dropped
    // without a loss.
    const Case cases[] = {
        {"not JSON", "{\"type\":\"event_msg\",\"payload\":{\"type\":\"token_count\"", false, kNow},
        {"empty object", "{}", false, kNow},
        {"payload not an object", R"({"type":"event_msg","payload":[]})", false, kNow},
        {"unknown kind", R"({"type":"compacted","payload":{}})", true, std::nullopt},
        {"type not a string", R"({"type":1,"payload":{}})", true, std::nullopt},
        {"other event", R"({"type":"event_msg","payload":{"type":"agent_message"}})", true, std::nullopt},
        {"info null", R"({"type":"event_msg","payload":{"type":"token_count","info":null}})", true, std::nullopt},
        {"info without last usage",
         R"({"timestamp":"2026-12-14T09:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{}}})", false,
         at("2026-12-14T09:00:00Z")},
        {"last total missing, no timestamp",
         R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":5}}}})", false,
         kNow},
        {"unparseable timestamp", tokenLine("2026-12-14 10:00:00", usage(100, 0, 10)), false, kNow},
        {"before the window", tokenLine("2026-11-30T23:59:59Z", usage(100, 0, 10)), true, std::nullopt},
        {"zero tokens", tokenLine("2026-12-14T10:00:00Z", usage(0, 0, 0)), true, std::nullopt},
    };
    for (const Case& c : cases) {
        LineRunner run;
        // Lines from tokenLine already end in a newline and the raw literals do not, and feed
        // needs one.
        run.feed(c.line + (c.line.back() == '\n' ? "" : "\n"));
        EXPECT_TRUE(run.file.entries.empty()) << c.what;
        EXPECT_EQ(run.file.complete, c.complete) << c.what;
        EXPECT_EQ(run.file.incompleteAt, c.incompleteAt) << c.what;
    }
}

TEST(CodexLedgerLine, RepeatsRoomAndOldEventsMoveTheCumulative) {
    LineRunner run;
    run.context.room = 1;
    // An event before the window still moves the cumulative total.
    run.feed(turn("2026-11-20T10:00:00Z", 900, 100, 10000));
    EXPECT_TRUE(run.file.entries.empty());
    EXPECT_EQ(run.file.cumulative, 10000);
    run.feed(turn("2026-12-14T10:00:00Z", 1400, 100, 11500));
    ASSERT_EQ(run.file.entries.size(), 1);
    // 11500 - 10000 = 1500. Had the old event not moved the cumulative, this would be the first
    // one of a fresh file and would record all 11500.
    EXPECT_EQ(run.file.entries[0].recordedTokens, 1500);
    // The same cumulative total again is a repeat: nothing changes.
    const CodexCostLedger::FileCache before = run.file;
    // The timestamp is five seconds later, so the repeat is recognised by its cumulative total and
    // not by an equal line.
    run.feed(turn("2026-12-14T10:00:05Z", 1400, 100, 11500));
    EXPECT_EQ(run.file, before);
    // No room left: the turn is lost at its own date.
    run.feed(turn("2026-12-14T10:05:00Z", 400, 100, 12000));
    EXPECT_EQ(run.file.entries.size(), 1);
    EXPECT_FALSE(run.file.complete);
    EXPECT_EQ(run.file.incompleteAt, at("2026-12-14T10:05:00Z"));
    // The total moves on although the turn was dropped, so a later turn is measured from 12000 and
    // does not take in the lost 500.
    EXPECT_EQ(run.file.cumulative, 12000);
}

TEST(CodexLedgerLine, EntryIdsAreStableAcrossFilesAndPinned) {
    const std::string line = turn("2026-12-14T10:00:00.123Z", 1000, 100, 1100, 200);
    LineRunner parent;
    LineRunner fork;
    // The flag changes how tokens are counted but must not reach the id, or a forked copy of a
    // turn would count as a second turn.
    fork.file.inheritsHistory = true;
    parent.feed(turnContext("gpt-5-codex") + line);
    fork.feed(turnContext("gpt-5-codex") + line);
    ASSERT_EQ(parent.file.entries.size(), 1);
    ASSERT_EQ(fork.file.entries.size(), 1);
    EXPECT_EQ(parent.file.entries[0].id, fork.file.entries[0].id);
    EXPECT_EQ(parent.file.entries[0].id.size(), 15);
    // Key order and number spelling inside the usage object do not change the id.
    const std::string reordered =
        R"({"payload":{"info":{"last_token_usage":{"total_tokens":1100.0,"output_tokens":100,"reasoning_output_tokens":0,"cached_input_tokens":200,"input_tokens":1000},"total_token_usage":{"total_tokens":1100}},"type":"token_count"},"type":"event_msg","timestamp":"2026-12-14T10:00:00.123Z"})";
    // The line has total_tokens as 1100.0 and its keys in another order. Equal ids mean that the
    // usage is brought into one spelling before it is hashed.
    LineRunner other;
    other.feed(turnContext("gpt-5-codex") + reordered + "\n");
    ASSERT_EQ(other.file.entries.size(), 1);
    EXPECT_EQ(other.file.entries[0].id, parent.file.entries[0].id);
    // Another model makes another id.
    LineRunner mini;
    mini.feed(turnContext("gpt-5-mini") + line);
    EXPECT_NE(mini.file.entries[0].id, parent.file.entries[0].id);

    // Golden: the id input is
    // {"cumulative":1100,"model":"gpt-5-codex","timestamp":"2026-12-14T10:00:00.123Z",
    //  "usage":{"cached_input_tokens":200,"input_tokens":1000,"output_tokens":100,"reasoning_output_tokens":0,"total_tokens":1100}}
    const std::string usageText =
        R"({"cached_input_tokens":200,"input_tokens":1000,"output_tokens":100,"reasoning_output_tokens":0,"total_tokens":1100})";
    const std::string id = CodexCostLedger::entryId(1100, "gpt-5-codex", "2026-12-14T10:00:00.123Z", usageText);
    // The usage text goes in as an object, without quotes around it, and the outer keys are in
    // alphabetical order. A change to either gives another hash.
    const std::string input = std::string(R"({"cumulative":1100,"model":"gpt-5-codex","timestamp":"2026-12-14T10:00:00.123Z","usage":)") + usageText + "}";
    EXPECT_EQ(id, QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Sha256).toHex().left(15).toStdString());
    EXPECT_EQ(id, parent.file.entries[0].id);
    // The literal also catches a format change made both in entryId and in the input built above,
    // which the two comparisons before it would let through.
    EXPECT_EQ(id, "0d2df8b25a24255");
    EXPECT_EQ(CodexCostLedger::entryId(-1, "m\"\n", "t", "{}"), "34c35c41f0ce454") << "quotes and control bytes are escaped";
}
