// Lines that are not valid JSON, fed to both readers' line decoders: each is skipped whole and
// nothing in it may reach undefined behaviour (the first two once crashed the app at start-up).
#include "ai/claude/ClaudeLineParser.h"
#include "ClaudeTestLines.h"
#include "ai/codex/CodexCostLedger.h"
#include "ai/codex/CodexEventParser.h"
#include "ai/codex/CodexLineDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrevane;
using claudetest::claudeNow;

namespace {

// Found by fuzzing: a Claude Code log line of 65 bytes and a rollout line of 113 bytes.
const std::string kClaudeCrashLine = R"({"cwd":"assistant","message":{"model":"","id":"","usage":]""}}""})";
const std::string kCodexCrashLine =
    R"({"":"","type":"event_msg","payload":{"type":"token_count","info":{"":{""""},"last_token_usage":{"":"":},"":0}""}})";

// Valid lines of both formats with one fault each, so that every key the decoders look for is
// followed by bytes that are not JSON.
const std::vector<std::string> kBrokenLines = {
    kClaudeCrashLine,
    kCodexCrashLine,
    R"({"type":"assistant","message":{"model":"m","usage":{"input_tokens":1,}},"timestamp":"2025-03-01T10:00:00Z"})",
    R"({"type":"assistant","message":{"model":"m","usage":{"input_tokens":1}},"timestamp":"2025-03-01T10:00:00Z"}}")",
    R"({"message":{"usage":{"output_tokens":[}},"type":"assistant"})",
    R"({"requestId":"r","message":{"id":"m","model":"x","usage":{}},"type":"assistant","timestamp":"2025-03-01T10:00:00Z",)",
    R"({"type":"assistant","message":{"model":"m\x"},"requestId":"r"})",
    R"({"timestamp":"2026-12-14T10:00:00Z","type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":1,"cached_input_tokens":0,"output_tokens":1}},"rate_limits":{"primary":{"used_percent":}}}})",
    R"({"type":"turn_context","payload":{"model":"gpt-5","cwd":"/w"}} trailing)",
    R"({"type":"session_meta","payload":{"history_base":{"a":1,},"model":"gpt-5"}})",
    R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":tru}}}})",
    "{\"type\":\"assistant\",\"message\":{\"model\":\"\xff\xfe\"}}",
    std::string(2000, '{') + "\"type\":\"assistant\"",
    std::string(2000, '[') + std::string(1999, ']'),
};

// 2025-03-01T12:00:00Z
} // namespace

// Every prefix of a line (cut short at any byte, up to 200 bytes), for the no-crash checks.
std::vector<std::string_view> prefixes(const std::string& line) {
    std::vector<std::string_view> result;
    for (std::size_t length = 0; length < std::min<std::size_t>(line.size(), 200); ++length) {
        result.push_back(std::string_view(line).substr(0, length));
    }
    return result;
}

TEST(MalformedLogLine, ClaudeAccountingSkipsLinesThatAreNotValidJson) {
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeFileAgg record;
    ClaudeSeenIDs seen;
    ClaudeFileAgg cutShort;
    for (const std::string& line : kBrokenLines) {
        parseClaudeLine(line, record, seen, ctx);
        for (const std::string_view prefix : prefixes(line)) {
            parseClaudeLine(prefix, cutShort, seen, ctx);
        }
    }
    EXPECT_TRUE(record.byDayModel.empty());
    EXPECT_TRUE(record.ids.empty());
    EXPECT_FALSE(record.projectResolved);

    // The decoder is still sound for the next good line.
    parseClaudeLine(R"({"type":"assistant","message":{"model":"claude-sonnet-4-5","usage":{"input_tokens":7,"output_tokens":3}},"timestamp":"2025-03-01T10:00:00Z"})",
                    record, seen, ctx);
    ASSERT_EQ(record.byDayModel.size(), 1u);
    EXPECT_EQ(record.byDayModel.begin()->second.at("claude-sonnet-4-5").input, 7);
}

TEST(MalformedLogLine, CodexDecoderEventsAndLedgerSkipLinesThatAreNotValidJson) {
    CodexLineDecoder decoder;
    CodexCostLedger::FileCache file = CodexCostLedger::FileCache::fresh(1);
    CodexCostLedger::FileCache cutShort = CodexCostLedger::FileCache::fresh(2);
    CodexCostLedger::LineContext context{claudeNow.adding(-86400 * 30), 100, claudeNow, &decoder};
    for (const std::string& line : kBrokenLines) {
        EXPECT_FALSE(decoder.decode(line, {true, true}).has_value()) << line;
        EXPECT_FALSE(decoder.decode(line, {false, true}).has_value()) << line;
        EXPECT_FALSE(codex::parseEventLine(line, decoder).has_value()) << line;
        CodexCostLedger::handleLine(line, file, context);
        for (const std::string_view prefix : prefixes(line)) {
            decoder.decode(prefix, {true, true});
            codex::parseEventLine(prefix, decoder);
            CodexCostLedger::handleLine(prefix, cutShort, context);
        }
    }
    EXPECT_TRUE(file.entries.empty());
    EXPECT_FALSE(file.complete);  // a line that cannot be read may have held a turn
    EXPECT_EQ(file.model, CodexTexts::unknownModel());

    const std::optional<CodexDecodedLine> good = decoder.decode(
        R"({"type":"turn_context","payload":{"model":"gpt-5","cwd":"/w"}})", {false, true});
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->model, std::optional<std::string>("gpt-5"));
}
