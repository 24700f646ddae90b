// The compaction of long JSON lines: long strings are emptied, everything else is kept byte for
// byte, whatever the pieces the bytes arrive in.
#include "ai/JsonStringCompactor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrevane;

namespace {

std::string compacted(std::string_view raw, std::size_t pieceSize) {
    JsonStringCompactor compactor;
    std::string out;
    for (std::size_t at = 0; at < raw.size(); at += pieceSize) {
        compactor.append(raw.substr(at, pieceSize), out);
    }
    return out;
}

} // namespace

TEST(JsonStringCompactor, EmptiesOnlyLongStringsAndKeepsTheRestExactly) {
    const std::size_t kept = JsonStringCompactor::kKeptStringBytes;
    // A long value full of escapes (quotes, backslashes, unicode) and multi-byte characters.
    std::string longText;
    while (longText.size() < 3 * kept) {
        longText += R"(line \"quoted\" C:\\path \u00e9 é ü \n)";
    }
    const std::string atLimit(kept, 'k');   // kept whole
    const std::string overLimit(kept + 1, 'o');
    const std::string raw = R"({"type":"assistant","message":{"id":"msg_1","content":[{"type":"text","text":")" +
                            longText + R"("}],"usage":{"output_tokens":12}},"a":")" + atLimit + R"(","b":")" +
                            overLimit + R"(","escaped\"key":"v\\"})";
    const std::string expected = R"({"type":"assistant","message":{"id":"msg_1","content":[{"type":"text","text":""}],"usage":{"output_tokens":12}},"a":")" +
                                 atLimit + R"(","b":"","escaped\"key":"v\\"})";
    for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(4096),
                              raw.size()}) {
        SCOPED_TRACE(piece);
        const std::string out = compacted(raw, piece);
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(nlohmann::json::accept(out));
    }
}
