#pragma once
// The outcome of encoding or decoding one message: the value, or why there is none.
#include <QString>
#include <optional>
#include <utility>

namespace kestrevane {

template <class T>
struct HelperCodecResult {
    std::optional<T> value;
    QString error;  // set when value is absent

    static HelperCodecResult success(T v) { return HelperCodecResult{std::move(v), {}}; }
    static HelperCodecResult failure(QString why) { return HelperCodecResult{std::nullopt, std::move(why)}; }

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

} // namespace kestrevane
