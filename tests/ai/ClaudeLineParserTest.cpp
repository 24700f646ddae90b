// Line accounting: decoding, de-duplication, token kinds, lenient types and timestamps.
#include "ai/claude/ClaudeLineParser.h"
#include "ClaudeTestLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrevane;
using claudetest::claudeNow;

namespace {

// Builds a complete assistant line; tests then change or remove single fields. The defaults add up
// to 1310 tokens: 100 input, 10 output, 1000 cache read and 200 cache write. Two calls with
// default ids describe the same message, so a test that wants both counted must pass different
// ids. The output is a double and is dumped as 10.0, while the other counts are dumped as
// integers, so both number forms reach the parser.
nlohmann::json assistantLine(const std::string& requestId = "req_1", const std::string& messageId = "msg_1",
                   double output = 10, const std::string& timestamp = "2025-03-01T10:15:30.123Z") {
    return nlohmann::json{{"type", "assistant"},
                {"requestId", requestId},
                {"timestamp", timestamp},
                {"cwd", "/home/dev/code/shop"},
                {"message",
                 {{"model", "claude-sonnet-4-5"},
                  {"id", messageId},
                  {"usage",
                   {{"input_tokens", 100},
                    {"output_tokens", output},
                    {"cache_read_input_tokens", 1000},
                    {"cache_creation_input_tokens", 200}}}}}};
}

// Holds the state that outlives a line: the log's record and the ids already seen. Lines fed to
// one Harness can therefore be repeats of each other, and a fresh Harness starts with nothing
// counted.
struct Harness {
    ClaudeParseCtx ctx{claudeNow, AICalendar{}, 8000000};
    ClaudeFileAgg record;
    ClaudeSeenIDs seen;

    void feed(const nlohmann::json& line) { feed(line.dump()); }
    // A bare string literal would convert equally well to json and to std::string, making the call
    // ambiguous, so tests wrap raw text in std::string to reach this overload.
    void feed(const std::string& bytes) { parseClaudeLine(bytes, record, seen, ctx); }

    // Returns the first day's bucket that has the model, or null if nothing was counted for it.
    // Tests using it keep their lines on one day, as a second day's bucket would go unnoticed.
    const ClaudeTokens* bucket(const std::string& model = "claude-sonnet-4-5") const {
        for (const auto& [day, models] : record.byDayModel) {
            if (auto it = models.find(model); it != models.end()) return &it->second;
        }
        return nullptr;
    }
};

} // namespace

TEST(ClaudeLineParser, CountsAnAssistantLineIntoItsDayBucket) {
    Harness h;
    h.feed(assistantLine());
    const ClaudeTokens* b = h.bucket();
    ASSERT_NE(b, nullptr);
    // The order is input, output, cache writes without the 1-hour part, 1-hour cache writes, cache
    // reads, and the pricing flag.
    EXPECT_EQ(*b, (ClaudeTokens{100, 10, 200, 0, 1000, true}));
    ASSERT_EQ(h.record.byDayModel.size(), 1u);
    EXPECT_EQ(h.record.byDayModel.begin()->first, Date::fromSecondsSinceReference(762480000));  // 2025-03-01 00:00 UTC
    EXPECT_EQ(h.record.ids.size(), 1u);
    EXPECT_EQ(h.record.claims.begin()->second.output, 10);
    EXPECT_EQ(h.record.project, QStringLiteral("shop"));
    EXPECT_TRUE(h.record.projectResolved);
    ASSERT_EQ(h.record.recent.size(), 1u);
    // A recent sample sums all token kinds: 100 + 10 + 200 + 1000.
    EXPECT_EQ(h.record.recent[0].tokens, 1310);
}

// Only an increase over the claimed output is credited. Ascending, 10 is counted first and the
// repeat adds 15; descending, 25 is counted first and the repeat with 10 takes nothing away. Both
// end at 25.
TEST(ClaudeLineParser, OutputGrowthOfACreditedMessageInEitherOrder) {
    for (bool ascending : {true, false}) {
        Harness h;
        nlohmann::json first = assistantLine("r", "m", ascending ? 10 : 25);
        nlohmann::json second = assistantLine("r", "m", ascending ? 25 : 10);
        second["message"]["usage"]["input_tokens"] = 999;  // not taken from a repeat
        h.feed(first);
        h.feed(second);
        const ClaudeTokens* b = h.bucket();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->output, 25);
        EXPECT_EQ(b->input, 100);
        // The claim keeps the largest output so far, which is what a further repeat is measured
        // against.
        EXPECT_EQ(h.record.claims.begin()->second.output, 25);
    }
}

TEST(ClaudeLineParser, DeduplicatesAcrossLogsAndCountsUnidentifiedLinesEveryTime) {
    Harness h;
    ClaudeFileAgg other;
    h.feed(assistantLine("r", "m", 10));
    // Another log of the same scan sees the message as counted, even with a larger output.
    parseClaudeLine(assistantLine("r", "m", 50).dump(), other, h.seen, h.ctx);
    // Growth belongs to the record that holds the message's claim. This record has none, so the 40
    // extra output tokens are not credited here, and not even an empty bucket is created.
    EXPECT_TRUE(other.byDayModel.empty());
    // A log whose ids are lent (borrowed) also blocks it.
    ClaudeSeenIDs lent;
    // Only a pointer is stored, so the lending record must outlive its use here.
    lent.borrowed.push_back(&h.record.ids);
    ClaudeFileAgg third;
    parseClaudeLine(assistantLine("r", "m", 10).dump(), third, lent, h.ctx);
    EXPECT_TRUE(third.byDayModel.empty());

    // Only requestId or only message id still identifies the message.
    Harness ids;
    ids.feed(assistantLine("", "m"));
    ids.feed(assistantLine("", "m"));
    ids.feed(assistantLine("r", ""));
    ids.feed(assistantLine("r", ""));
    // Four lines make two messages, one known by its message id and one by its request id, so 2 x
    // 100. Without de-duplication it would be 400.
    EXPECT_EQ(ids.bucket()->input, 200);

    // Neither: counted every time, no hash, no claim.
    Harness none;
    none.feed(assistantLine("", ""));
    none.feed(assistantLine("", ""));
    EXPECT_EQ(none.bucket()->input, 200);
    EXPECT_TRUE(none.record.ids.empty());
    EXPECT_TRUE(none.record.claims.empty());
}

TEST(ClaudeLineParser, TokenKindsAndPricingCompleteness) {
    struct Case {
        const char* name;
        nlohmann::json usage;
        // Same order as in the first test. The 1-hour part is taken out of the cache writes, not
        // added to them: 100 writes with 30 for one hour give 70 and 30. A part of 150 is capped
        // at 100 and leaves 0, so the two always add up to the writes.
        ClaudeTokens expected;
    } cases[] = {
        {"1-hour part of the cache writes",
         {{"input_tokens", 1}, {"output_tokens", 2}, {"cache_creation_input_tokens", 100},
          {"cache_creation", {{"ephemeral_1h_input_tokens", 30}}}},
         {1, 2, 70, 30, 0, true}},
        {"1-hour part capped at the writes",
         {{"input_tokens", 1}, {"output_tokens", 2}, {"cache_creation_input_tokens", 100},
          {"cache_creation", {{"ephemeral_1h_input_tokens", 150}}}},
         {1, 2, 0, 100, 0, true}},
        {"negative 1-hour part ignored",
         {{"input_tokens", 1}, {"output_tokens", 2}, {"cache_creation_input_tokens", 100},
          {"cache_creation", {{"ephemeral_1h_input_tokens", -5}}}},
         {1, 2, 100, 0, 0, true}},
        {"missing input makes pricing incomplete", {{"output_tokens", 2}}, {0, 2, 0, 0, 0, false}},
        {"fast speed makes pricing incomplete",
         {{"input_tokens", 1}, {"output_tokens", 2}, {"speed", "fast"}},
         {1, 2, 0, 0, 0, false}},
        {"other speed is fine", {{"input_tokens", 1}, {"output_tokens", 2}, {"speed", "standard"}}, {1, 2, 0, 0, 0, true}},
        {"fractional counts kept", {{"input_tokens", 1.5}, {"output_tokens", 2}}, {1.5, 2, 0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        nlohmann::json line = assistantLine();
        // Replaces the whole usage object, so the default 1000 cache reads and 200 writes do not
        // leak into the expected values.
        line["message"]["usage"] = c.usage;
        h.feed(line);
        ASSERT_NE(h.bucket(), nullptr);
        EXPECT_EQ(*h.bucket(), c.expected);
    }
    // Incomplete pricing stays for good in its bucket.
    Harness h;
    nlohmann::json incomplete = assistantLine("a", "1");
    incomplete["message"]["usage"].erase("input_tokens");
    h.feed(incomplete);
    // The ids differ from the first line's, so this line really is counted into the bucket; as a
    // repeat it could not show that complete usage leaves the flag false.
    h.feed(assistantLine("b", "2"));
    EXPECT_FALSE(h.bucket()->pricingComplete);
}

TEST(ClaudeLineParser, WrongJsonTypeInAnyFieldCountsAsAbsent) {
    struct Case {
        const char* name;
        nlohmann::json::json_pointer field;
        // No value is converted: the text "100" is not read as a number, nor a number as a
        // timestamp. A bad type, message, model, usage or timestamp drops the line, while a bad
        // input or output count only reads as 0 and marks pricing incomplete.
        nlohmann::json wrong;
        bool counted;       // does the line still count?
        double input;       // the bucket's input then
        bool complete;      // its pricing flag
    } cases[] = {
        {"type", nlohmann::json::json_pointer("/type"), 1, false, 0, true},
        {"message", nlohmann::json::json_pointer("/message"), "text", false, 0, true},
        {"model", nlohmann::json::json_pointer("/message/model"), 7, false, 0, true},
        {"usage", nlohmann::json::json_pointer("/message/usage"), nlohmann::json::array(), false, 0, true},
        {"timestamp", nlohmann::json::json_pointer("/timestamp"), 1740824130, false, 0, true},
        {"input_tokens", nlohmann::json::json_pointer("/message/usage/input_tokens"), "100", true, 0, false},
        {"output_tokens", nlohmann::json::json_pointer("/message/usage/output_tokens"), nullptr, true, 100, false},
        {"cache_read", nlohmann::json::json_pointer("/message/usage/cache_read_input_tokens"), true, true, 100, true},
        {"cache_creation", nlohmann::json::json_pointer("/message/usage/cache_creation"), "x", true, 100, true},
        {"speed", nlohmann::json::json_pointer("/message/usage/speed"), 1, true, 100, true},
        {"cwd", nlohmann::json::json_pointer("/cwd"), 5, true, 100, true},
        {"requestId", nlohmann::json::json_pointer("/requestId"), 5, true, 100, true},
        {"message id", nlohmann::json::json_pointer("/message/id"), nlohmann::json::object(), true, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        nlohmann::json line = assistantLine();
        line[c.field] = c.wrong;
        h.feed(line);
        const ClaudeTokens* b = h.bucket();
        if (!c.counted) {
            EXPECT_TRUE(h.record.byDayModel.empty());
            // There is no bucket to compare, so input and complete are not read for these rows.
            continue;
        }
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->input, c.input);
        EXPECT_EQ(b->pricingComplete, c.complete);
    }
    // Both ids of the wrong type: the message has no identity.
    Harness h;
    nlohmann::json line = assistantLine();
    line["requestId"] = 1;
    line["message"]["id"] = 2;
    h.feed(line);
    EXPECT_TRUE(h.record.ids.empty());
    // A wrong "cwd" leaves the project unresolved.
    Harness cwd;
    nlohmann::json noCwd = assistantLine();
    noCwd["cwd"] = 5;
    cwd.feed(noCwd);
    EXPECT_FALSE(cwd.record.projectResolved);
}

// A key written twice in one object: the first occurrence counts at every level, also when it
// has another type than the one read (then the key counts as absent), and keys of the same
// names nested in other objects (a tool's input) count for nothing.
TEST(ClaudeLineParser, TheFirstOfARepeatedKeyCountsAndNestedNamesDoNot) {
    // Written as raw text because a json object holds each key once and could not carry the
    // repeats. The first values give 40 cache writes with a 1-hour part of 30, hence 10 and 30
    // below.
    const std::string usage = R"("usage":{"input_tokens":5,"input_tokens":900,"output_tokens":"x","output_tokens":7,)"
                              R"("cache_creation_input_tokens":40,"cache_creation":{"ephemeral_1h_input_tokens":30},)"
                              R"("cache_creation":{"ephemeral_1h_input_tokens":1}})";
    Harness h;
    // The tool's nested usage with 777 comes before the message's own usage, so taking the first
    // match by name, without regard to depth, would pick the wrong one.
    h.feed(R"({"type":"assistant","type":"user","timestamp":"2025-03-01T10:00:00Z","timestamp":"bad",)"
           R"("cwd":"/w/first","cwd":"/w/second","requestId":"r1","requestId":"r2",)"
           R"("message":{"model":"claude-sonnet-4-5","model":"other","id":"m1","content":[{"type":"tool_use",)"
           R"("input":{"type":"user","model":"nested","usage":{"input_tokens":777}}}],)" +
           usage + R"(},"message":{"model":"late"}})");
    const ClaudeTokens* b = h.bucket();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->input, 5);
    EXPECT_EQ(b->output, 0);  // the first "output_tokens" is text: absent
    EXPECT_FALSE(b->pricingComplete);
    EXPECT_EQ(b->cacheCreate1h, 30);
    EXPECT_EQ(b->cacheCreate, 10);
    EXPECT_EQ(h.record.project, QStringLiteral("first"));
    // The hash covers the first request id, so r2 plays no part in the identity.
    EXPECT_EQ(h.record.ids.count(claudeMessageHash("r1", "m1")), 1u);

    // A first "message" that is no object leaves the line without one.
    Harness text;
    text.feed(std::string(R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":"text",)"
                          R"("message":{"model":"claude-sonnet-4-5","usage":{"input_tokens":5}}})"));
    EXPECT_TRUE(text.record.byDayModel.empty());
}

TEST(ClaudeLineParser, IgnoresNonAssistantSyntheticAndBrokenLines) {
    Harness h;
    nlohmann::json user = assistantLine();
    user["type"] = "user";
    h.feed(user);
    nlohmann::json synthetic = assistantLine("a", "b");
    synthetic["message"]["model"] = "<synthetic>";
    h.feed(synthetic);
    nlohmann::json empty = assistantLine("c", "d");
    empty["message"]["model"] = "";
    h.feed(empty);
    h.feed(std::string("{\"type\":\"assistant\",\"message\":{\"model\":\"x\""));  // cut short
    // Valid JSON, but an array has no type field to read.
    h.feed(std::string("[\"assistant\"]"));
    h.feed(std::string("not nlohmann::json assistant"));
    EXPECT_TRUE(h.record.byDayModel.empty());
    // Skipped lines must not use up their ids, or a later countable line with the same ids would
    // be dropped as a repeat.
    EXPECT_TRUE(h.record.ids.empty());
}

TEST(ClaudeLineParser, TimestampFormsAndSpentHashes) {
    // A time needs the T separator and a zone, either Z or an offset; 11:15:30+01:00 is the same
    // moment as 10:15:30Z.
    struct Case { const char* timestamp; bool counted; } cases[] = {
        {"2025-03-01T10:15:30.123Z", true},
        {"2025-03-01T10:15:30Z", true},
        {"2025-03-01T11:15:30+01:00", true},
        {"2025-03-01T10:15:30", false},
        {"2025-03-01 10:15:30Z", false},
        {"yesterday", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timestamp);
        Harness h;
        h.feed(assistantLine("r", "m", 10, c.timestamp));
        EXPECT_EQ(!h.record.byDayModel.empty(), c.counted);
        EXPECT_EQ(h.record.ids.size(), 1u);  // spent either way
        // A later line of the same message with a valid time is not counted either.
        h.feed(assistantLine("r", "m", 10, "2025-03-01T10:20:00Z"));
        // For a rejected time the record stays empty, because the first line already spent the
        // message's hash and left nothing to grow from.
        EXPECT_EQ(!h.record.byDayModel.empty(), c.counted);
    }
}

TEST(ClaudeLineParser, RecentSamplesAndFirstCwdWins) {
    Harness h;
    h.feed(assistantLine("a", "1", 10, "2025-03-01T07:00:00Z"));  // 5 h before now
    h.feed(assistantLine("b", "2", 10, "2025-03-01T05:00:00Z"));  // 7 h before now
    // The recent window reaches back more than 5 but less than 7 hours. The older line gets no
    // sample, yet still counts in its day's bucket, hence the input of 200.
    EXPECT_EQ(h.record.recent.size(), 1u);
    EXPECT_EQ(h.bucket()->input, 200);
    nlohmann::json other = assistantLine("c", "3");
    other["cwd"] = "/elsewhere/other";
    h.feed(other);
    EXPECT_EQ(h.record.project, QStringLiteral("shop"));
    // Growth adds a sample with the growth only.
    h.feed(assistantLine("a", "1", 15, "2025-03-01T07:01:00Z"));
    // Samples stay in the order the lines were fed, not in time order: the growth from the 07:01
    // line comes after the 10:15:30 sample. Its 5 tokens are 15 minus the 10 already counted.
    ASSERT_EQ(h.record.recent.size(), 3u);
    EXPECT_EQ(h.record.recent.back().tokens, 5);
}

// FNV-1a xors each byte in before multiplying. Swapping the two steps gives other values for "a"
// and "foobar", so these checks pin the order.
TEST(ClaudeLineParser, Fnv1a64) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}
