// The two decodings of a Claude Code line: whatever the quick pass accepts, it decodes exactly as
// the full parse does; it accepts the lines real logs are made of; and it leaves every line it
// cannot vouch for (invalid ones above all) to the full parse.
#include "ai/claude/ClaudeLineFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrevane;

namespace {

// An assistant line as Claude Code writes it, with `content` as the message's content blocks.
std::string assistantLine(const std::string& content, const std::string& usageExtra = "") {
    return R"({"parentUuid":"8c2f","isSidechain":false,"userType":"external","cwd":"/home/dev/code/shop",)"
           R"("sessionId":"5d1e","version":"2.0.14","gitBranch":"main","message":{"model":"claude-sonnet-4-5-20250929",)"
           R"("id":"msg_01ABC","type":"message","role":"assistant","content":)" +
           content +
           R"(,"stop_reason":null,"stop_sequence":null,"usage":{"input_tokens":4,"cache_creation_input_tokens":1200,)"
           R"("cache_read_input_tokens":45000,"cache_creation":{"ephemeral_5m_input_tokens":0,"ephemeral_1h_input_tokens":900},)"
           R"("output_tokens":321,"service_tier":"standard")" +
           usageExtra + R"(}},"requestId":"req_011CX","type":"assistant","uuid":"77aa","timestamp":"2025-03-01T10:15:30.123Z"})";
}

// Text with every kind of escape, raw UTF-8 and escaped non-ASCII (a surrogate pair included).
const std::string kEscapedText =
    R"(line one\nline two\ttabbed \"quoted\" C:\\path \/slash \b\f\r \u00e9t\u00e9 \u2192 \ud83d\ude80 )"
    "Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x89";

// A text of `size` bytes or more made of kEscapedText (so escapes fall on every 64-byte seam).
std::string longText(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += kEscapedText;
    }
    return text;
}

void expectSameFields(const ClaudeLineFields& quick, const ClaudeLineFields& full, const std::string& line) {
    EXPECT_EQ(quick.isAssistant, full.isAssistant) << line;
    EXPECT_EQ(quick.messageIsObject, full.messageIsObject) << line;
    EXPECT_EQ(quick.model, full.model) << line;
    EXPECT_EQ(quick.requestId, full.requestId) << line;
    EXPECT_EQ(quick.messageId, full.messageId) << line;
    EXPECT_EQ(quick.usageIsObject, full.usageIsObject) << line;
    EXPECT_EQ(quick.input, full.input) << line;
    EXPECT_EQ(quick.output, full.output) << line;
    EXPECT_EQ(quick.cacheRead, full.cacheRead) << line;
    EXPECT_EQ(quick.cacheCreation, full.cacheCreation) << line;
    EXPECT_EQ(quick.oneHour, full.oneHour) << line;
    EXPECT_EQ(quick.fast, full.fast) << line;
    EXPECT_EQ(quick.timestamp, full.timestamp) << line;
    EXPECT_EQ(quick.cwd, full.cwd) << line;
}

// Whatever the quick pass accepts, the full parse accepts with the same fields.
void expectAgreement(const std::string& line, jsonline::LineDocumentParser& parser) {
    const std::optional<ClaudeLineFields> quick = decodeClaudeLineQuickly(line);
    if (!quick) {
        return;
    }
    const std::optional<ClaudeLineFields> full = decodeClaudeLineFully(line, parser);
    ASSERT_TRUE(full.has_value()) << "accepted a line the full parse rejects: " << line;
    expectSameFields(*quick, *full, line);
}

} // namespace

TEST(ClaudeLineFields, TheQuickPassReadsRealLinesAsTheFullParseDoes) {
    jsonline::LineDocumentParser parser;
    const std::vector<std::string> lines = {
        // Text, thinking and tool calls with long escaped texts in every block.
        assistantLine(R"([{"type":"text","text":")" + longText(3000) + R"("}])"),
        assistantLine(R"([{"type":"thinking","thinking":")" + longText(700) + R"(","signature":"EqMBCkYIBRgCKkB+/x=="}])"),
        assistantLine(R"([{"type":"tool_use","id":"toolu_01","name":"Write","input":{"file_path":"/w/a.ts","content":")" +
                      longText(5000) + R"("}}])"),
        // Keys the reader looks for, nested where they do not count.
        assistantLine(R"([{"type":"tool_use","id":"t","name":"X","input":{"type":"user","requestId":"inner","model":"m2",)"
                      R"("message":{"id":"inner","usage":{"output_tokens":99999}},"usage":{"input_tokens":7}}}])"),
        // A fast response, numbers of every size the logs hold, whitespace, CRLF.
        assistantLine("[]", R"(,"speed":"fast")"),
        assistantLine(R"([{"n":[0,-1,2.5,-0.25,123456789012345678,true,false,null,{},[]]}])"),
        " \t" + assistantLine("[ ]") + " \r",
        assistantLine("[]") + "\r",
        // A user line carrying a tool result that quotes an assistant line.
        R"({"parentUuid":"a","type":"user","message":{"role":"user","content":[{"tool_use_id":"toolu_01","type":"tool_result",)"
        R"("content":"{\"type\":\"assistant\",\"requestId\":\"r\",\"message\":{\"model\":\"m\",\"usage\":{\"output_tokens\":5}}}",)"
        R"("is_error":false}]},"timestamp":"2025-03-01T10:15:31Z","toolUseResult":{"stdout":")" +
            longText(2000) + R"(","stderr":"","interrupted":false}})",
        // The first of repeated keys counts, also when it has another type.
        R"({"type":"user","type":"assistant","message":{"model":"a","model":"b","usage":{"output_tokens":1,"output_tokens":2}}})",
        R"({"message":"text","message":{"model":"m"},"requestId":7,"requestId":"r","type":"assistant"})",
        // Values of other types than the ones read count as absent.
        R"({"type":"assistant","cwd":null,"timestamp":5,"message":{"model":["m"],"id":{},"usage":{"input_tokens":"5",)"
        R"("output_tokens":true,"cache_creation":[1],"speed":1}}})",
        R"({"type":"assistant","message":{"usage":[]}})",
        R"({"type":"assistant","message":{"usage":{"cache_creation":{"ephemeral_1h_input_tokens":"x"}}}})",
        R"({})",
    };
    for (const std::string& line : lines) {
        const std::optional<ClaudeLineFields> quick = decodeClaudeLineQuickly(line);
        ASSERT_TRUE(quick.has_value()) << "the quick pass should read: " << line.substr(0, 200);
        const std::optional<ClaudeLineFields> full = decodeClaudeLineFully(line, parser);
        ASSERT_TRUE(full.has_value()) << line.substr(0, 200);
        expectSameFields(*quick, *full, line.substr(0, 200));
    }

    const ClaudeLineFields fields = *decodeClaudeLineQuickly(lines[0]);
    EXPECT_TRUE(fields.isAssistant);
    EXPECT_EQ(fields.model, std::optional<std::string_view>("claude-sonnet-4-5-20250929"));
    EXPECT_EQ(fields.requestId, "req_011CX");
    EXPECT_EQ(fields.messageId, "msg_01ABC");
    EXPECT_EQ(fields.output, 321);
    EXPECT_EQ(fields.oneHour, 900);
    EXPECT_EQ(fields.cwd, std::optional<std::string_view>("/home/dev/code/shop"));
    EXPECT_FALSE(decodeClaudeLineQuickly(lines[8])->isAssistant);  // the quoted line is only text
    EXPECT_EQ(decodeClaudeLineQuickly(lines[9])->output, 1);
}

TEST(ClaudeLineFields, LinesTheQuickPassCannotVouchForGoToTheFullParse) {
    jsonline::LineDocumentParser parser;
    const struct {
        std::string line;
        bool valid;  // the full parse accepts it
    } cases[] = {
        // Valid, but in forms the quick pass leaves alone: escaped keys and read texts, read
        // numbers that are not plain whole numbers, long numbers, exponents, deep nesting.
        {R"({"type":"assistant","request\u0049d":"r"})", true},
        {R"({"type":"assist\u0061nt","message":{"model":"m"}})", true},
        {R"({"type":"assistant","message":{"usage":{"output_tokens":1.5}}})", true},
        {R"({"type":"assistant","message":{"usage":{"output_tokens":-3}}})", true},
        {R"({"type":"assistant","n":1234567890123456789})", true},
        {R"({"type":"assistant","n":1e3})", true},
        {R"({"type":"assistant","n":)" + std::string(70, '[') + std::string(70, ']') + "}", true},
        // Invalid in the parts that are only passed over.
        {assistantLine(R"([{"type":"text","text":"bad \x escape"}])"), false},
        {assistantLine(R"([{"type":"text","text":"stray \udc00 low"}])"), false},
        {assistantLine(R"([{"type":"text","text":"lone \ud83d high"}])"), false},
        {assistantLine(R"([{"type":"text","text":"short \u12 hex"}])"), false},
        {assistantLine("[{\"type\":\"text\",\"text\":\"raw \x01 control\"}]"), false},
        {assistantLine("[{\"type\":\"text\",\"text\":\"bad \xc3\x28 utf-8\"}]"), false},
        {assistantLine(R"([1,2,])"), false},
        {assistantLine(R"([01])"), false},
        {assistantLine(R"([1.])"), false},
        {assistantLine(R"([tru])"), false},
        {assistantLine(R"([truex])"), false},
        {assistantLine(R"({"a" 1})"), false},
        {assistantLine("[]") + "}", false},
        {assistantLine("[]") + " x", false},
        {assistantLine("[]") + "\x0b", false},
        {"[" + assistantLine("[]") + "]", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodeClaudeLineQuickly(c.line).has_value()) << c.line.substr(0, 200);
        EXPECT_EQ(decodeClaudeLineFully(c.line, parser).has_value(), c.valid) << c.line.substr(0, 200);
        if (c.valid) {
            // What the full parse reads from the escaped forms.
            const ClaudeLineFields full = *decodeClaudeLineFully(c.line, parser);
            EXPECT_TRUE(full.isAssistant) << c.line;
        }
    }
    EXPECT_EQ(decodeClaudeLineFully(cases[0].line, parser)->requestId, "r");
    EXPECT_EQ(decodeClaudeLineFully(cases[2].line, parser)->output, 1.5);
}

// A line cut short anywhere (a log whose writer has not finished the line, or a file that ends
// mid-line) is never read by the quick pass, whatever the text at the cut.
TEST(ClaudeLineFields, ALineCutShortAnywhereIsNeverAcceptedAlone) {
    jsonline::LineDocumentParser parser;
    const std::string line = assistantLine(R"([{"type":"text","text":")" + longText(400) + R"("}])");
    for (std::size_t length = 0; length < line.size(); ++length) {
        const std::string cut = line.substr(0, length);
        ASSERT_FALSE(decodeClaudeLineQuickly(cut).has_value()) << length;
        expectAgreement(cut, parser);
    }
    EXPECT_TRUE(decodeClaudeLineQuickly(line).has_value());
}
