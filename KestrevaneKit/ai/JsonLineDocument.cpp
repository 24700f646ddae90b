#include "ai/JsonLineDocument.h"

namespace kestrevane::jsonline {

namespace {

// Buffers sized for lines up to this length stay between lines; larger ones are given back.
constexpr std::size_t kKeptCapacity = 1u << 20;

} // namespace

std::optional<dom::object> LineDocumentParser::parseObject(std::string_view line) {
    if (parser_.capacity() > kKeptCapacity && line.size() <= kKeptCapacity) {
        parser_ = dom::parser();  // the previous line was large: give its memory back
    }
    dom::object root;
    if (parser_.parse(line.data(), line.size(), true).get_object().get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return root;
}

} // namespace kestrevane::jsonline
