#pragma once
// Tolerant key look-ups on a simdjson on-demand object, shared by the log line decoders. A key
// whose value has another type than the one asked for counts as absent, like a missing key; only
// bytes that are not valid JSON where they were read make a look-up broken.
#include <simdjson.h>

#include <string_view>

namespace kestrevane::ondemand {

namespace od = simdjson::ondemand;

// Outcome of looking a key up: found with the wanted type, absent (missing or another type), or
// broken (the bytes are not valid JSON where they were read; the line is ignored).
enum class Lookup { found, absent, broken };

inline Lookup classify(simdjson::error_code error) {
    if (error == simdjson::SUCCESS) {
        return Lookup::found;
    }
    if (error == simdjson::NO_SUCH_FIELD || error == simdjson::INCORRECT_TYPE) {
        return Lookup::absent;
    }
    return Lookup::broken;
}

// The value under `key`, in any order of the keys.
inline Lookup member(od::object& object, std::string_view key, od::value& out) {
    return classify(object.find_field_unordered(key).get(out));
}

// The object under `key`; a value of another type is absent.
inline Lookup objectMember(od::object& object, std::string_view key, od::object& out) {
    od::value value;
    const Lookup l = member(object, key, value);
    if (l != Lookup::found) {
        return l;
    }
    return classify(value.get_object().get(out));
}

} // namespace kestrevane::ondemand
