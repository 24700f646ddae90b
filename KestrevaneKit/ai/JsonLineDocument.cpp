#include "ai/JsonLineDocument.h"

namespace kestrevane::jsonline {

namespace {

// Buffers sized for lines up to this length stay between lines; larger ones are given back. The
// parser is made this large at its first line, so its buffers are allocated once rather than
// grown (and touched afresh) line after line; only the pages a line uses are ever touched.
constexpr std::size_t kKeptCapacity = 1u << 20;

} // namespace

std::optional<dom::object> LineDocumentParser::parseObject(std::string_view line) { return parse(line, true); }

std::optional<dom::object> LineDocumentParser::parseObjectInPlace(std::string_view line) { return parse(line, false); }

std::optional<dom::object> LineDocumentParser::parse(std::string_view line, bool copy) {
    if (parser_.capacity() > kKeptCapacity && line.size() <= kKeptCapacity) {
        parser_ = dom::parser();  // the previous line was large: give its memory back
        document_ = dom::document();
    }
    if (parser_.capacity() < kKeptCapacity && line.size() <= kKeptCapacity &&
        (parser_.allocate(kKeptCapacity) != simdjson::SUCCESS || document_.allocate(kKeptCapacity) != simdjson::SUCCESS)) {
        return std::nullopt;
    }
    dom::object root;
    if (parser_.parse_into_document(document_, line.data(), line.size(), copy).get_object().get(root) !=
        simdjson::SUCCESS) {
        return std::nullopt;
    }
    return root;
}

} // namespace kestrevane::jsonline
