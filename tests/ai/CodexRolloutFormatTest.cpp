// The value rules of rollout lines as the event reader decodes them.
#include "CodexTestSupport.h"
#include "ai/codex/CodexEventParser.h"
#include "ai/codex/CodexRolloutFormat.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

std::optional<CodexEvent> parse(const std::string& line) {
    CodexLineDecoder decoder;
    std::string bytes = line;
    if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    return codex::parseEventLine(bytes, decoder);
}

CodexTokenEvent usageOf(const std::string& line) {
    const auto event = parse(line);
    EXPECT_TRUE(event && event->usage) << line;
    return event && event->usage ? *event->usage : CodexTokenEvent{};
}

std::string withPayload(const std::string& payload, const std::string& timestamp = "\"2026-12-14T10:00:00Z\"") {
    return R"({"timestamp":)" + timestamp + R"(,"type":"event_msg","payload":)" + payload + "}";
}

} // namespace

TEST(CodexRolloutFormat, RolloutNamesAndSessionsFolder) {
    struct Case { const char* name; bool rollout; };
    const Case cases[] = {
        {"rollout-2026-12-14T09-00-00-abc.jsonl", true}, {"rollout-.jsonl", true},
        {"Rollout-2026.jsonl", false}, {"rollout-2026.json", false}, {"rollout-2026.jsonl.bak", false},
        {".rollout-2026.jsonl", false}, {"session-2026.jsonl", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCodexRolloutName(QString::fromLatin1(c.name)), c.rollout) << c.name;
    }
    EXPECT_EQ(codexSessionsFolder("/home/u/.codex"), "/home/u/.codex/sessions");
    EXPECT_EQ(codexSessionsFolder("/home/u/.codex/sessions"), "/home/u/.codex/sessions");
    EXPECT_EQ(codexSessionsFolder("/home/u/.codex/sessions/"), "/home/u/.codex/sessions");
}

TEST(CodexRolloutFormat, LineKindsAndMalformedLines) {
    // Not JSON, not an object, payload missing or not an object: nothing.
    for (const char* line : {"not json", "[1,2]", "42", R"({"type":"event_msg"})",
                             R"({"type":"event_msg","payload":"token_count"})", R"({"type":"event_msg","payload":{"type":"token_count")"}) {
        EXPECT_FALSE(parse(line)) << line;
    }
    // Other event types and line kinds are ignored by every reader.
    EXPECT_FALSE(parse(withPayload(R"({"type":"agent_message","info":{}})")));
    EXPECT_FALSE(parse(R"({"type":"response_item","payload":{"type":"token_count"}})"));
    // Turn context: a string model (even empty) is a model event; missing or numeric is nothing.
    EXPECT_EQ(parse(turnContext("gpt-5-codex"))->model, QString("gpt-5-codex"));
    EXPECT_EQ(parse(R"({"type":"turn_context","payload":{"model":""}})")->model, QString(""));
    EXPECT_FALSE(parse(R"({"type":"turn_context","payload":{"cwd":"/x"}})"));
    EXPECT_FALSE(parse(R"({"type":"turn_context","payload":{"model":5}})"));
    // A token count with neither info nor rate limits still is an event, with nothing in it.
    const CodexTokenEvent bare = usageOf(withPayload(R"({"type":"token_count"})"));
    EXPECT_FALSE(bare.hasCumulative);
    EXPECT_FALSE(bare.lastTotal);
    EXPECT_FALSE(bare.primary);
    // info null with a rate-limit object: limits, no usage. A CRLF line reads the same.
    const std::string limits = limitsLine("2026-12-14T10:00:00Z", 12.5);
    const CodexTokenEvent withLimits = usageOf(limits.substr(0, limits.size() - 1) + "\r");
    ASSERT_TRUE(withLimits.primary);
    EXPECT_EQ(withLimits.primary->usedPercent, 12.5);
    EXPECT_FALSE(withLimits.lastTotal);
}

TEST(CodexRolloutFormat, NumbersOfUsageObjects) {
    struct Case {
        const char* last;
        std::optional<double> lastTotal;
        std::optional<AITokenBreakdown> breakdown;
    };
    const Case cases[] = {
        {R"({"input_tokens":1000,"cached_input_tokens":200,"output_tokens":100,"total_tokens":1100})", 1100,
         AITokenBreakdown{800, 100, 0, 200}},
        // 1,200 and 1,200.0 are the same count.
        {R"({"input_tokens":1200.0,"cached_input_tokens":0,"output_tokens":0,"total_tokens":1200.0})", 1200,
         AITokenBreakdown{1200, 0, 0, 0}},
        // A count written as a string is absent.
        {R"({"input_tokens":"1000","cached_input_tokens":0,"output_tokens":1,"total_tokens":"1001"})", std::nullopt,
         std::nullopt},
        // Without output_tokens: a total but no breakdown.
        {R"({"input_tokens":1000,"cached_input_tokens":0,"total_tokens":1000})", 1000, std::nullopt},
        // More cached than input: input 0, all of it a cache read.
        {R"({"input_tokens":100,"cached_input_tokens":300,"output_tokens":5,"total_tokens":105})", 105,
         AITokenBreakdown{0, 5, 0, 300}},
        // The event reader takes negative numbers as they are.
        {R"({"input_tokens":-5,"cached_input_tokens":0,"output_tokens":0,"total_tokens":-5})", -5,
         AITokenBreakdown{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CodexTokenEvent event = usageOf(withPayload(std::string(R"({"type":"token_count","info":{"last_token_usage":)") + c.last + "}}"));
        EXPECT_EQ(event.lastTotal, c.lastTotal) << c.last;
        EXPECT_EQ(event.lastBreakdown, c.breakdown) << c.last;
    }
    // An empty total_token_usage still marks a cumulative object, without totals.
    const CodexTokenEvent empty = usageOf(withPayload(R"({"type":"token_count","info":{"total_token_usage":{}}})"));
    EXPECT_TRUE(empty.hasCumulative);
    EXPECT_FALSE(empty.cumulativeTotal);
    const CodexTokenEvent totals = usageOf(withPayload(
        R"({"type":"token_count","info":{"total_token_usage":{"total_tokens":5000,"input_tokens":4000,"cached_input_tokens":"x"}}})"));
    EXPECT_EQ(totals.cumulativeTotal, 5000);
    EXPECT_EQ(totals.cumulativeInput, 4000);
    EXPECT_FALSE(totals.cumulativeCached);
}

TEST(CodexRolloutFormat, RateLimitWindowsAndTheirValueRules) {
    struct Case {
        const char* window;
        std::optional<CodexLimitWindow> expected;
    };
    const Case cases[] = {
        {R"({"used_percent":40,"window_minutes":300,"resets_at":1765000000})", CodexLimitWindow{40, 300, 1765000000}},
        {R"({})", CodexLimitWindow{}},
        {"null", std::nullopt},
        {"7", std::nullopt},
        {R"({"window_minutes":10080.5})", CodexLimitWindow{std::nullopt, 10080, std::nullopt}},
        {R"({"used_percent":"40"})", CodexLimitWindow{}},
        {R"({"resets_at":-1})", CodexLimitWindow{}},
        {R"({"resets_at":4102444801})", CodexLimitWindow{}},
        {R"({"resets_at":4102444800.5})", CodexLimitWindow{}},
        {R"({"resets_at":4102444800})", CodexLimitWindow{std::nullopt, std::nullopt, 4102444800.0}},
    };
    for (const Case& c : cases) {
        const CodexTokenEvent event = usageOf(withPayload(
            std::string(R"({"type":"token_count","rate_limits":{"plan_type":"pro","limit_id":"codex","primary":)") +
            c.window + "}}"));
        EXPECT_EQ(event.primary, c.expected) << c.window;
        EXPECT_FALSE(event.secondary);
        EXPECT_EQ(event.planType, QString("pro"));
        EXPECT_EQ(event.limitID, QString("codex"));
    }
    // Plan and limit ids of another type are absent; rate_limits null gives no windows.
    const CodexTokenEvent odd = usageOf(withPayload(R"({"type":"token_count","rate_limits":{"plan_type":5,"limit_id":null}})"));
    EXPECT_FALSE(odd.planType);
    EXPECT_FALSE(odd.limitID);
    EXPECT_FALSE(usageOf(withPayload(R"({"type":"token_count","rate_limits":null})")).primary);
}

TEST(CodexRolloutFormat, TimestampForms) {
    struct Case {
        const char* timestamp;
        std::optional<double> unix;
    };
    const Case cases[] = {
        {R"("2026-12-14T10:00:00Z")", 1797242400.0},
        {R"("2026-12-14T12:00:00.250+02:00")", 1797242400.25},
        {R"("2026-12-14 10:00:00Z")", std::nullopt},
        {R"("2026-12-14T10:00:00")", std::nullopt},
        {"1797242400", std::nullopt},
    };
    for (const Case& c : cases) {
        const CodexTokenEvent event = usageOf(withPayload(R"({"type":"token_count"})", c.timestamp));
        ASSERT_EQ(event.timestamp.has_value(), c.unix.has_value()) << c.timestamp;
        if (c.unix) {
            EXPECT_DOUBLE_EQ(event.timestamp->toUnix(), *c.unix) << c.timestamp;
        }
    }
}
