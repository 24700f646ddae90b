/*
 * Turns one rollout line into a CodexDecodedLine by parsing the whole line and then picking out
 * members according to the line's type. Control runs from decode through decodePayload to
 * decodeTokenCount, which hands usage objects to decodeUsage and rate-limit windows to
 * decodeWindow. On request the last usage object is also rewritten in a canonical form, so that
 * equal objects give equal text whatever their key order or spacing. The parser and the scratch
 * buffers live in Impl and are reused from line to line, so one decoder must not be used by two
 * threads at once.
 */
#include "ai/codex/CodexLineDecoder.h"

#include "ai/JsonLineDocument.h"
#include "ai/JsonlLineScanner.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace kestrevane {

namespace {

namespace dom = jsonline::dom;
using jsonline::objectMember;
using jsonline::stringMember;

// A number's double value, or absent when the value is no number. With `text`, also appends the
// number in a canonical form (integers as integers, other numbers in their shortest form).
bool numberValue(dom::element value, CodexJsonNumber& out, std::string* text) {
    // The buffer is ample: the longest 64-bit integer takes 20 characters and the shortest form of
    // a double at most 24. The text of an integer is exact even where the double is not:
    // 9007199254740993 keeps all its digits in the text but becomes 9007199254740992 in `out`. A
    // double of 1.0 is written as 1, the same as the integer.
    char buffer[64];
    std::to_chars_result result{};
    switch (value.type()) {
    case dom::element_type::INT64:
        result = std::to_chars(buffer, buffer + sizeof buffer, value.get_int64().value_unsafe());
        break;
    case dom::element_type::UINT64:
        result = std::to_chars(buffer, buffer + sizeof buffer, value.get_uint64().value_unsafe());
        break;
    case dom::element_type::DOUBLE:
        result = std::to_chars(buffer, buffer + sizeof buffer, value.get_double().value_unsafe());
        break;
    default:
        // Nothing has been written to `out` or `text` at this point; decodeUsage relies on that
        // when it goes on to canonicalize the same value.
        return false;
    }
    out = value.get_double().value_unsafe();
    if (text != nullptr) {
        text->append(buffer, result.ptr);
    }
    return true;
}

CodexJsonNumber codexNumberMember(dom::object object, std::string_view key) {
    CodexJsonNumber number;
    if (const auto value = jsonline::member(object, key)) {
        numberValue(*value, number, nullptr);
    }
    return number;
}

void appendEscapedImpl(std::string& out, std::string_view text) {
    out.push_back('"');
    // Unescaped bytes are copied in runs instead of one by one. For the three bytes a, quote, b,
    // the loop stops at index 1, copies the a, writes the escaped quote and sets run to 2; the
    // append after the loop then copies the b.
    std::size_t run = 0;  // start of the bytes not yet copied, which need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Where char is signed, bytes from 0x80 up would be negative and look like control bytes,
        // so the range test needs the unsigned value.
        const auto byte = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && byte >= 0x20) {
            continue;
        }
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (byte >= 0x20) {
            out.push_back('\\');
            out.push_back(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out.append("\\u00");
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void appendEscaped(std::string& out, std::string_view text) { appendEscapedImpl(out, text); }

bool canonicalize(dom::element value, std::string& out, int depth);

using Members = std::vector<std::pair<std::string, std::string>>;

void appendObject(std::string& out, Members& members) {
    // Keys compare bytewise. Duplicate keys are all kept, and the stable sort leaves them in their
    // source order, so the result depends on nothing but the input.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.push_back('{');
    bool first = true;
    for (const auto& [key, text] : members) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        appendEscaped(out, key);
        out.push_back(':');
        out.append(text);
    }
    out.push_back('}');
}

// The compact form of a value with the keys of every object sorted.
bool canonicalize(dom::element value, std::string& out, int depth) {
    // Bounds the recursion. decodeUsage starts its members at depth 1, so a value more than 64
    // levels below the usage object makes the whole line decode to nothing. Text already appended
    // to `out` is then incomplete and must not be used.
    if (depth > 64) {
        return false;
    }
    switch (value.type()) {
    case dom::element_type::OBJECT: {
        Members members;
        const dom::object object = value.get_object().value_unsafe();
        for (const dom::key_value_pair field : object) {
            // Each member's text is built separately because its place in the output is known only
            // after sorting. An object with b:1 before a:2 comes out as a:2, b:1.
            std::string text;
            if (!canonicalize(field.value, text, depth + 1)) {
                return false;
            }
            members.emplace_back(std::string(field.key), std::move(text));
        }
        appendObject(out, members);
        return true;
    }
    case dom::element_type::ARRAY: {
        out.push_back('[');
        bool first = true;
        const dom::array array = value.get_array().value_unsafe();
        for (const dom::element element : array) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            if (!canonicalize(element, out, depth + 1)) {
                return false;
            }
        }
        out.push_back(']');
        return true;
    }
    case dom::element_type::STRING:
        appendEscaped(out, value.get_string().value_unsafe());
        return true;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE: {
        CodexJsonNumber ignored;
        numberValue(value, ignored, &out);
        return true;
    }
    case dom::element_type::BOOL:
        out.append(value.get_bool().value_unsafe() ? "true" : "false");
        return true;
    case dom::element_type::NULL_VALUE:
        out.append("null");
        return true;
    }
    return false;
}

// The memory the canonical form of a usage object is built in, kept between lines: its members'
// keys (views into the parsed line) with where each value's text lies in `values`, and the text.
struct CanonicalScratch {
    struct Member {
        std::string_view key;
        // Offsets are kept instead of views because `values` can reallocate while later members
        // are appended.
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::vector<Member> members;
    std::string values;
    std::string text;
};

// One usage object: the four counts, and the whole object in canonical form when asked.
bool decodeUsage(dom::element value, CodexUsageFields& usage, CanonicalScratch* canonical) {
    dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS) {
        return true;  // another type: absent
    }
    // Set even when none of the four counts is present, so an empty object can be told from a
    // missing one.
    usage.isObject = true;
    if (canonical != nullptr) {
        canonical->members.clear();
        canonical->values.clear();
    }
    for (const dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        CodexJsonNumber* target = nullptr;
        if (key == "total_tokens") {
            target = &usage.total;
        } else if (key == "input_tokens") {
            target = &usage.input;
        } else if (key == "cached_input_tokens") {
            target = &usage.cached;
        } else if (key == "output_tokens") {
            target = &usage.output;
        }
        // Marks where this member's text begins in `values`. With total_tokens 12 followed by
        // input_tokens 7, `values` becomes 127 and the members get offset 0, length 2 and offset
        // 2, length 1; after sorting, input_tokens is written first.
        const std::size_t offset = canonical != nullptr ? canonical->values.size() : 0;
        CodexJsonNumber number;
        if (numberValue(field.value, number, canonical != nullptr ? &canonical->values : nullptr)) {
            if (target != nullptr) {
                *target = number;
            }
        } else {
            if (target != nullptr) {
                // With a repeated key the last occurrence decides, so a later value that is no
                // number clears an earlier count.
                target->reset();
            }
            if (canonical != nullptr && !canonicalize(field.value, canonical->values, 1)) {
                return false;
            }
        }
        if (canonical != nullptr) {
            canonical->members.push_back({key, offset, canonical->values.size() - offset});
        }
    }
    if (canonical != nullptr) {
        std::stable_sort(canonical->members.begin(), canonical->members.end(),
                         [](const auto& a, const auto& b) { return a.key < b.key; });
        std::string& out = canonical->text;
        out.clear();
        out.push_back('{');
        bool first = true;
        for (const CanonicalScratch::Member& member : canonical->members) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            appendEscaped(out, member.key);
            out.push_back(':');
            out.append(canonical->values, member.offset, member.length);
        }
        out.push_back('}');
        // This is a view into the scratch text, so canonicalizing a second usage object for the
        // same line would overwrite the first one's result. decodeTokenCount passes the scratch
        // for last_token_usage alone.
        usage.canonical = out;
    }
    return true;
}

void decodeWindow(dom::object parent, std::string_view key, CodexWindowFields& window) {
    const std::optional<dom::object> object = objectMember(parent, key);
    if (!object) {
        return;
    }
    // Says only that the window object exists; any of its three numbers may still be absent, for
    // instance when used_percent is written as a string.
    window.isObject = true;
    window.usedPercent = codexNumberMember(*object, "used_percent");
    window.windowMinutes = codexNumberMember(*object, "window_minutes");
    window.resetsAt = codexNumberMember(*object, "resets_at");
}

bool decodeTokenCount(dom::object payload, CodexDecodedLine& line, CodexLineDecoder::Wants wants,
                      CanonicalScratch& scratch) {
    if (const auto info = objectMember(payload, "info")) {
        line.infoIsObject = true;
        if (const auto usage = jsonline::member(*info, "total_token_usage");
            usage && !decodeUsage(*usage, line.totalUsage, nullptr)) {
            return false;
        }
        // The one step here that can fail: without a scratch, decodeUsage does not canonicalize
        // and so returns true.
        if (const auto usage = jsonline::member(*info, "last_token_usage");
            usage && !decodeUsage(*usage, line.lastUsage, wants.canonicalUsage ? &scratch : nullptr)) {
            return false;
        }
    }
    if (!wants.rateLimits) {
        return true;
    }
    if (const auto limits = objectMember(payload, "rate_limits")) {
        line.rateLimitsIsObject = true;
        decodeWindow(*limits, "primary", line.primary);
        decodeWindow(*limits, "secondary", line.secondary);
        line.planType = stringMember(*limits, "plan_type");
        line.limitId = stringMember(*limits, "limit_id");
    }
    return true;
}

bool decodePayload(dom::object payload, CodexDecodedLine& line, CodexLineDecoder::Wants wants,
                   CanonicalScratch& scratch) {
    // The caller must have checked that the line has a type, as decode does.
    const std::string_view type = *line.type;
    if (type == "session_meta") {
        line.forkedFromId = stringMember(payload, "forked_from_id");
        line.parentThreadId = stringMember(payload, "parent_thread_id");
        if (const auto base = objectMember(payload, "history_base")) {
            // An empty history_base object gives the same result as a missing one.
            line.historyBaseNonEmpty = base->size() > 0;
        }
    }
    if (type == "session_meta" || type == "turn_context") {
        line.model = stringMember(payload, "model");
        line.cwd = stringMember(payload, "cwd");
        return true;
    }
    if (type == "event_msg") {
        line.payloadType = stringMember(payload, "type");
        if (line.payloadType && *line.payloadType == "token_count") {
            return decodeTokenCount(payload, line, wants, scratch);
        }
    }
    return true;
}

} // namespace

void appendCodexJsonString(std::string& out, std::string_view text) { appendEscapedImpl(out, text); }

static_assert(jsonline::kLinePadding <= kJsonlLinePadding, "lines are parsed in place within the scanner's padding");

struct CodexLineDecoder::Impl {
    jsonline::LineDocumentParser parser;
    CanonicalScratch canonical;
};

CodexLineDecoder::CodexLineDecoder() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
CodexLineDecoder::~CodexLineDecoder() = default;

std::optional<CodexDecodedLine> CodexLineDecoder::decode(std::string_view bytes, Wants wants) {
    return decode(bytes, wants, false);
}

std::optional<CodexDecodedLine> CodexLineDecoder::decodeInPlace(std::string_view bytes, Wants wants) {
    return decode(bytes, wants, true);
}

std::optional<CodexDecodedLine> CodexLineDecoder::decode(std::string_view bytes, Wants wants, bool inPlace) {
    const std::optional<dom::object> root =
        inPlace ? impl_->parser.parseObjectInPlace(bytes) : impl_->parser.parseObject(bytes);
    if (!root) {
        return std::nullopt;
    }
    CodexDecodedLine line;
    line.timestamp = stringMember(*root, "timestamp");
    line.type = stringMember(*root, "type");
    if (const auto payload = objectMember(*root, "payload")) {
        line.payloadIsObject = true;
        // A line without a type is still returned, with payloadIsObject set but no payload members
        // read. A failure in the payload discards the whole line, including its timestamp and
        // type.
        if (line.type && !decodePayload(*payload, line, wants, impl_->canonical)) {
            return std::nullopt;
        }
    }
    return line;
}

} // namespace kestrevane
