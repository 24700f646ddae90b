// The streamed reader of large JSON files: every member's value is found whole, whatever falls on
// a buffer boundary or a 64-byte block boundary, and handed out with readable padding after it.
#include "ai/JsonStreamReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace kestrevane;

namespace {

// A string text with the bytes that trip a scan: quotes and backslashes escaped in every
// arrangement, brackets, and long runs that cover whole 64-byte blocks.
std::string trickyString(std::mt19937& rng) {
    // Each piece is a complete escape or plain bytes with no bare quote, so pieces joined in any
    // order still form one valid string. The run of 70 x's is longer than a 64-byte block, so it
    // crosses a block boundary wherever it lands.
    static const std::vector<std::string> pieces{"a",     "}",    "]",      "{[",   "\\\"", "\\\\", "\\\\\\\"",
                                                 "\\n",   "\\u00e9", "ü",   ",:",   " ",    std::string(70, 'x'),
                                                 "\\\\}", "\\\"}]"};
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // A count of 0 gives the empty string, just the two quotes, which can turn up as a key as well
    // as a value.
    std::uniform_int_distribution<int> count(0, 12);
    std::string text = "\"";
    for (int i = count(rng); i > 0; --i) {
        text += pieces[pick(rng)];
    }
    return text + "\"";
}

// A value text: nested objects and arrays of tricky strings, numbers and literals, with white
// space between the tokens now and then.
std::string valueText(std::mt19937& rng, int depth) {
    // Kinds 3 and 4 are the containers. Beyond depth 3 only kinds 0 to 2 can be drawn, which ends
    // the recursion: from depth 0, containers nest at most four deep and depth 4 holds only
    // strings, numbers and literals.
    std::uniform_int_distribution<int> kind(0, depth > 3 ? 2 : 4);
    std::uniform_int_distribution<int> members(0, 5);
    const std::string space = rng() % 4 == 0 ? " \n" : "";
    switch (kind(rng)) {
    case 0:
        return trickyString(rng);
    case 1:
        return std::to_string(rng() % 100000) + ".25";
    case 2:
        return rng() % 2 ? "true" : "null";
    case 3: {
        std::string text = "[" + space;
        for (int i = members(rng); i > 0; --i) {
            // The count runs down to 1, so the comma is left out after the last element: three
            // elements get two commas, and zero elements leave an empty array.
            text += valueText(rng, depth + 1) + space + (i > 1 ? "," : "");
        }
        return text + "]";
    }
    default: {
        std::string text = "{" + space;
        for (int i = members(rng); i > 0; --i) {
            // Both calls draw from the same generator and C++ leaves their order open, so another
            // compiler may build another text from the same seed. The tests hold either way,
            // because the expected members come from the same run as the text.
            text += trickyString(rng) + space + ":" + valueText(rng, depth + 1) + (i > 1 ? "," : "");
        }
        return text + space + "}";
    }
    }
}

struct Document {
    std::string text;
    // Kept in document order, with the keys still in their quotes and escapes. A list rather than
    // a map, since random keys can repeat.
    std::vector<std::pair<std::string, std::string>> members;  // key and value texts
};

Document document(unsigned seed) {
    std::mt19937 rng(seed);
    Document doc;
    doc.text = "{";
    for (int i = 0; i < 60; ++i) {
        std::string key = trickyString(rng);
        std::string value;
        // Every third member is forced to be an object with one member, so objects occur at the
        // top level whatever the generator draws.
        if (i % 3 == 0) {
            value.append("{").append(trickyString(rng)).append(":").append(valueText(rng, 0)).append("}");
        } else {
            value = valueText(rng, 0);
        }
        // The text must be extended before the next line moves key and value away. The white space
        // around them belongs to neither, so a reader that includes it in a value fails the
        // comparison.
        doc.text.append(i > 0 ? ",\n  " : "").append(key).append(" : ").append(value);
        doc.members.emplace_back(std::move(key), std::move(value));
    }
    doc.text += "}\n";
    return doc;
}

LogFile openWith(const QTemporaryDir& dir, const std::string& bytes) {
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    QFile file(path);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Closing flushes the buffered bytes, so the file is complete before it is opened for reading.
    file.close();
    QString error;
    return LogFile::open(path, &error);
}

} // namespace

TEST(JsonStreamReader, FindsEveryValueWholeWhateverTheBufferSize) {
    QTemporaryDir dir;
    for (const unsigned seed : {1u, 2u, 3u}) {
        const Document doc = document(seed);
        // The smallest sizes split nearly every token; 63, 64 and 65 fall on both sides of the
        // block size.
        for (const std::size_t bufferBytes : {1u, 2u, 7u, 63u, 64u, 65u, 127u, 200u, 4096u, 1u << 20}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", buffer " << bufferBytes);
            for (const bool inPlace : {true, false}) {
                JsonStreamReader in(openWith(dir, doc.text), bufferBytes);
                std::vector<std::pair<std::string, std::string>> found;
                std::string scratch;
                const bool whole = in.members([&](std::string_view key) {
                    std::string value;
                    if (inPlace) {
                        const std::optional<std::string_view> view = in.valueView(scratch);
                        if (!view) {
                            return false;
                        }
                        // The padding after the view is readable (the address sanitizer checks).
                        volatile char last = view->data()[view->size() + JsonStreamReader::kPaddingBytes - 1];
                        (void)last;
                        value.assign(*view);
                    } else if (!in.value(&value)) {
                        return false;
                    }
                    found.emplace_back(std::string(key), std::move(value));
                    return true;
                });
                EXPECT_TRUE(whole);
                EXPECT_EQ(in.peek(), -1);
                // Fatal, because the loop below indexes both lists by the same position.
                ASSERT_EQ(found.size(), doc.members.size());
                for (std::size_t i = 0; i < found.size(); ++i) {
                    ASSERT_EQ(found[i], doc.members[i]) << "member " << i;
                }
            }
        }
    }
}

TEST(JsonStreamReader, AnUnfinishedValueIsNotTakenForWhole) {
    QTemporaryDir dir;
    const std::string cut = document(4).text;
    // The last length drops the newline, the closing brace and the final byte of the last value,
    // so even the longest cut leaves the document open.
    for (const std::size_t length : {cut.size() / 3, cut.size() / 2, cut.size() - 3}) {
        for (const std::size_t bufferBytes : {5u, 64u, 4096u}) {
            JsonStreamReader in(openWith(dir, cut.substr(0, length)), bufferBytes);
            std::string scratch;
            EXPECT_FALSE(in.members([&](std::string_view) { return in.valueView(scratch).has_value(); }))
                << length << " bytes, buffer " << bufferBytes;
        }
    }
    // An escaped quote does not end a string; a quote after an escaped backslash does.
    for (const auto& [text, first] : std::vector<std::pair<std::string, std::string>>{
             {R"({"k":{"s":"\"}"},"m":1})", R"({"s":"\"}"})"},
             {R"({"k":{"s":"\\"},"m":1})", R"({"s":"\\"})"},
             {R"({"k":["]\\\"]",{}],"m":1})", R"(["]\\\"]",{}])"}}) {
        JsonStreamReader in(openWith(dir, text), 64);
        std::vector<std::string> values;
        // Each member gets its own new string, and the reader fills it through the pointer to that
        // element.
        EXPECT_TRUE(in.members([&](std::string_view) { return in.value(&values.emplace_back()); })) << text;
        ASSERT_FALSE(values.empty());
        // Misjudging an escape would move the end of this value: in the first text, ending the
        // string at the escaped quote would let the brace inside it close the object early.
        EXPECT_EQ(values.front(), first);
    }
}
