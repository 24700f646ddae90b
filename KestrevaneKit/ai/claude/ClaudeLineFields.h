#pragma once
// The fields of a Claude Code log line that the accounting reads, and the two ways to decode them:
// the full parse (the whole line parsed into a document, then the keys looked up) and the quick
// pass, which walks the line once, checks it as strictly as the full parse and picks the fields
// on the way without building a document or copying its long texts (tool input, thinking,
// message text). Both give the same fields for any line the quick pass accepts; a line it does
// not accept (anything outside the plain forms it knows, and every line that is not valid JSON)
// goes to the full parse, which also rejects the invalid ones.
#include "ai/JsonLineDocument.h"

#include <optional>
#include <string_view>

namespace kestrevane {

// A usage number: the JSON number as a double, or nothing (missing key or another type).
using ClaudeMaybeNumber = std::optional<double>;

// Everything of a line that the accounting looks at. The texts are views into the line (quick
// pass) or into the parser's document (full parse), valid until the next line is decoded. For
// each key the first occurrence counts; a value of another type than the one read counts as
// absent.
struct ClaudeLineFields {
    bool isAssistant = false;       // "type" is "assistant"
    bool messageIsObject = false;   // "message" is an object
    std::optional<std::string_view> model;  // message.model
    std::string_view requestId;     // "requestId", empty when absent
    std::string_view messageId;     // message.id, empty when absent
    bool usageIsObject = false;     // message.usage is an object
    ClaudeMaybeNumber input, output, cacheRead, cacheCreation, oneHour;
    bool fast = false;              // usage.speed is "fast"
    std::optional<std::string_view> timestamp;
    std::optional<std::string_view> cwd;

    friend bool operator==(const ClaudeLineFields&, const ClaudeLineFields&) = default;
};

// The full parse; absent when the line is not a JSON object.
std::optional<ClaudeLineFields> decodeClaudeLineFully(std::string_view line, jsonline::LineDocumentParser& parser);

// The quick pass; absent when it cannot vouch for the line (then decode it fully). It accepts a
// line only when it is a JSON object in valid UTF-8 whose strings hold no raw control byte and
// no unpaired escaped surrogate, whose numbers have at most 18 digits before any fraction and no
// exponent, that nests at most 64 deep, whose read keys and texts hold no escape, and whose read
// numbers are plain whole numbers.
std::optional<ClaudeLineFields> decodeClaudeLineQuickly(std::string_view line);

} // namespace kestrevane
