#include "ai/codex/CodexLineDecoder.h"

#include "ai/OnDemandFields.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <simdjson.h>
#include <utility>
#include <vector>

namespace kestrevane {

namespace {

namespace od = simdjson::ondemand;
using ondemand::classify;
using ondemand::Lookup;
using ondemand::member;
using ondemand::objectMember;

Lookup stringMember(od::object& object, std::string_view key, std::optional<std::string>& out) {
    od::value value;
    Lookup l = member(object, key, value);
    if (l != Lookup::found) {
        return l;
    }
    od::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Lookup::broken;
    }
    if (type != od::json_type::string) {
        return Lookup::absent;
    }
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) {
        return Lookup::broken;
    }
    out.emplace(text);
    return Lookup::found;
}

// A number's double value, or absent when it is no number or does not fit a double.
Lookup numberValue(od::value& value, CodexJsonNumber& out, std::string* text) {
    od::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Lookup::broken;
    }
    if (type != od::json_type::number) {
        return Lookup::absent;
    }
    std::string_view raw;
    if (text != nullptr) {
        raw = value.raw_json_token();
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r' || raw.back() == '\n')) {
            raw.remove_suffix(1);
        }
    }
    od::number number;
    if (value.get_number().get(number) != simdjson::SUCCESS) {
        if (text != nullptr) {
            text->assign(raw);  // beyond a double: kept as written, so equal inputs stay equal
        }
        return Lookup::absent;
    }
    out = number.as_double();
    if (text != nullptr) {
        char buffer[64];
        std::to_chars_result result{};
        switch (number.get_number_type()) {
        case od::number_type::signed_integer:
            result = std::to_chars(buffer, buffer + sizeof buffer, number.get_int64());
            break;
        case od::number_type::unsigned_integer:
            result = std::to_chars(buffer, buffer + sizeof buffer, number.get_uint64());
            break;
        default:
            result = std::to_chars(buffer, buffer + sizeof buffer, number.get_double());
            break;
        }
        text->assign(buffer, result.ptr);
    }
    return Lookup::found;
}

Lookup numberMember(od::object& object, std::string_view key, CodexJsonNumber& out) {
    od::value value;
    Lookup l = member(object, key, value);
    if (l != Lookup::found) {
        return l;
    }
    return numberValue(value, out, nullptr);
}

void appendEscapedImpl(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out.append("\\u00");
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void appendEscaped(std::string& out, std::string_view text) { appendEscapedImpl(out, text); }

bool canonicalize(od::value& value, std::string& out, int depth);

using Members = std::vector<std::pair<std::string, std::string>>;

void appendObject(std::string& out, Members& members) {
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
bool canonicalize(od::value& value, std::string& out, int depth) {
    if (depth > 64) {
        return false;
    }
    od::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS) {
        return false;
    }
    switch (type) {
    case od::json_type::object: {
        od::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) {
            return false;
        }
        Members members;
        for (auto item : object) {
            od::field field;
            std::string_view key;
            if (std::move(item).get(field) != simdjson::SUCCESS || field.unescaped_key().get(key) != simdjson::SUCCESS) {
                return false;
            }
            std::string keyText(key);
            std::string text;
            if (!canonicalize(field.value(), text, depth + 1)) {
                return false;
            }
            members.emplace_back(std::move(keyText), std::move(text));
        }
        appendObject(out, members);
        return true;
    }
    case od::json_type::array: {
        od::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS) {
            return false;
        }
        out.push_back('[');
        bool first = true;
        for (auto item : array) {
            od::value element;
            if (std::move(item).get(element) != simdjson::SUCCESS) {
                return false;
            }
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
    case od::json_type::string: {
        std::string_view text;
        if (value.get_string().get(text) != simdjson::SUCCESS) {
            return false;
        }
        appendEscaped(out, text);
        return true;
    }
    case od::json_type::number: {
        CodexJsonNumber ignored;
        std::string text;
        numberValue(value, ignored, &text);
        out.append(text);
        return true;
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag) != simdjson::SUCCESS) {
            return false;
        }
        out.append(flag ? "true" : "false");
        return true;
    }
    case od::json_type::null:
        out.append("null");
        return true;
    }
    return false;
}

// One usage object: the four counts, and the whole object in canonical form when asked.
bool decodeUsage(od::value& value, CodexUsageFields& usage, bool canonical) {
    od::object object;
    const Lookup l = classify(value.get_object().get(object));
    if (l != Lookup::found) {
        return l != Lookup::broken;
    }
    usage.isObject = true;
    Members members;
    for (auto item : object) {
        od::field field;
        std::string_view key;
        if (std::move(item).get(field) != simdjson::SUCCESS || field.unescaped_key().get(key) != simdjson::SUCCESS) {
            return false;
        }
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
        std::string keyText = canonical ? std::string(key) : std::string();
        std::string text;
        od::value& fieldValue = field.value();
        od::json_type type;
        if (fieldValue.type().get(type) != simdjson::SUCCESS) {
            return false;
        }
        if (type == od::json_type::number) {
            CodexJsonNumber number;
            numberValue(fieldValue, number, canonical ? &text : nullptr);
            if (target != nullptr) {
                *target = number;
            }
        } else {
            if (target != nullptr) {
                target->reset();
            }
            if (canonical && !canonicalize(fieldValue, text, 1)) {
                return false;
            }
        }
        if (canonical) {
            members.emplace_back(std::move(keyText), std::move(text));
        }
    }
    if (canonical) {
        usage.canonical.clear();
        appendObject(usage.canonical, members);
    }
    return true;
}

bool decodeWindow(od::object& parent, std::string_view key, CodexWindowFields& window) {
    od::object object;
    const Lookup l = objectMember(parent, key, object);
    if (l != Lookup::found) {
        return l != Lookup::broken;
    }
    window.isObject = true;
    return numberMember(object, "used_percent", window.usedPercent) != Lookup::broken &&
           numberMember(object, "window_minutes", window.windowMinutes) != Lookup::broken &&
           numberMember(object, "resets_at", window.resetsAt) != Lookup::broken;
}

bool decodeTokenCount(od::object& payload, CodexDecodedLine& line, CodexLineDecoder::Wants wants) {
    od::object info;
    Lookup l = objectMember(payload, "info", info);
    if (l == Lookup::broken) {
        return false;
    }
    if (l == Lookup::found) {
        line.infoIsObject = true;
        od::value usage;
        l = member(info, "total_token_usage", usage);
        if (l == Lookup::broken || (l == Lookup::found && !decodeUsage(usage, line.totalUsage, false))) {
            return false;
        }
        l = member(info, "last_token_usage", usage);
        if (l == Lookup::broken ||
            (l == Lookup::found && !decodeUsage(usage, line.lastUsage, wants.canonicalUsage))) {
            return false;
        }
    }
    if (!wants.rateLimits) {
        return true;
    }
    od::object limits;
    l = objectMember(payload, "rate_limits", limits);
    if (l == Lookup::broken) {
        return false;
    }
    if (l == Lookup::found) {
        line.rateLimitsIsObject = true;
        if (!decodeWindow(limits, "primary", line.primary) || !decodeWindow(limits, "secondary", line.secondary) ||
            stringMember(limits, "plan_type", line.planType) == Lookup::broken ||
            stringMember(limits, "limit_id", line.limitId) == Lookup::broken) {
            return false;
        }
    }
    return true;
}

bool decodePayload(od::object& payload, CodexDecodedLine& line, CodexLineDecoder::Wants wants) {
    const std::string& type = *line.type;
    if (type == "session_meta") {
        if (stringMember(payload, "forked_from_id", line.forkedFromId) == Lookup::broken ||
            stringMember(payload, "parent_thread_id", line.parentThreadId) == Lookup::broken) {
            return false;
        }
        od::object base;
        const Lookup l = objectMember(payload, "history_base", base);
        if (l == Lookup::broken) {
            return false;
        }
        if (l == Lookup::found) {
            std::size_t count = 0;
            if (base.count_fields().get(count) != simdjson::SUCCESS) {
                return false;
            }
            line.historyBaseNonEmpty = count > 0;
        }
    }
    if (type == "session_meta" || type == "turn_context") {
        return stringMember(payload, "model", line.model) != Lookup::broken &&
               stringMember(payload, "cwd", line.cwd) != Lookup::broken;
    }
    if (type == "event_msg") {
        if (stringMember(payload, "type", line.payloadType) == Lookup::broken) {
            return false;
        }
        if (line.payloadType && *line.payloadType == "token_count") {
            return decodeTokenCount(payload, line, wants);
        }
    }
    return true;
}

} // namespace

void appendCodexJsonString(std::string& out, std::string_view text) { appendEscapedImpl(out, text); }

struct CodexLineDecoder::Impl {
    od::parser parser;
    std::vector<char> scratch;
};

CodexLineDecoder::CodexLineDecoder() : impl_(std::make_unique<Impl>()) {}
CodexLineDecoder::~CodexLineDecoder() = default;

std::optional<CodexDecodedLine> CodexLineDecoder::decode(std::string_view bytes, Wants wants) {
    std::vector<char>& scratch = impl_->scratch;
    if (scratch.size() < bytes.size() + simdjson::SIMDJSON_PADDING) {
        scratch.resize(bytes.size() + simdjson::SIMDJSON_PADDING);
    }
    std::memcpy(scratch.data(), bytes.data(), bytes.size());
    std::memset(scratch.data() + bytes.size(), ' ', simdjson::SIMDJSON_PADDING);

    od::document doc;
    if (impl_->parser.iterate(scratch.data(), bytes.size(), scratch.size()).get(doc) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    od::object root;
    if (doc.get_object().get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    CodexDecodedLine line;
    if (stringMember(root, "timestamp", line.timestamp) == Lookup::broken ||
        stringMember(root, "type", line.type) == Lookup::broken) {
        return std::nullopt;
    }
    od::object payload;
    const Lookup l = objectMember(root, "payload", payload);
    if (l == Lookup::broken) {
        return std::nullopt;
    }
    if (l == Lookup::found) {
        line.payloadIsObject = true;
        if (line.type && !decodePayload(payload, line, wants)) {
            return std::nullopt;
        }
    }
    return line;
}

} // namespace kestrevane
