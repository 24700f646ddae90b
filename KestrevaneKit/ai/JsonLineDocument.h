#pragma once
// Decoding of one log line for the line decoders of both readers. The line is parsed whole and
// validated before any key is looked at (simdjson's DOM parser, whose kernel is chosen for the
// processor at run time), so a line that is not valid JSON is rejected as a whole and nothing a
// line holds can lead the look-ups astray. A key whose value has another type than the one asked
// for counts as absent, like a missing key.
#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrevane::jsonline {

namespace dom = simdjson::dom;

// The reusable parser of one reader: parses line after line, keeping its buffers between lines
// unless a line was large.
class LineDocumentParser {
public:
    // The root object of `line`, or absent when the bytes are not valid JSON or not an object. The
    // object is valid until the next call.
    std::optional<dom::object> parseObject(std::string_view line);

    // As parseObject, without copying the line first: the kLinePadding bytes after the line must be
    // readable memory (what they hold does not matter; they are never taken as part of the line).
    std::optional<dom::object> parseObjectInPlace(std::string_view line);

private:
    std::optional<dom::object> parse(std::string_view line, bool copy);

    dom::parser parser_;
    dom::document document_;
};

// How many bytes after a line parseObjectInPlace may read.
inline constexpr std::size_t kLinePadding = simdjson::SIMDJSON_PADDING;

// The value under `key` (the first one when a key repeats), absent when missing.
inline std::optional<dom::element> member(dom::object object, std::string_view key) {
    dom::element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// The object under `key`; a value of another type is absent.
inline std::optional<dom::object> objectMember(dom::object object, std::string_view key) {
    dom::object value;
    if (object.at_key(key).get_object().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// The string under `key`; a value of another type is absent. The view is valid like the object.
inline std::optional<std::string_view> stringMember(dom::object object, std::string_view key) {
    std::string_view value;
    if (object.at_key(key).get_string().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// The number under `key` as a double (integers and fractions alike); another type is absent.
inline std::optional<double> numberMember(dom::object object, std::string_view key) {
    double value = 0;
    if (object.at_key(key).get_double().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

} // namespace kestrevane::jsonline
