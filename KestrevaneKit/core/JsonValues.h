#pragma once
// Tolerant reading and careful writing of single values in the application's own JSON files.
// Every reader answers "no value" for a missing key, a null or a value of the wrong type, so
// that callers can fall back to the field's default one key at a time.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace kestrevane {

using Json = nlohmann::ordered_json;

namespace json {

// The member `key` of an object, or null when `object` is no object or has no such member.
const Json* member(const Json& object, std::string_view key);

// A JSON boolean.
std::optional<bool> boolValue(const Json& value);
// A JSON integer, or a real without a fraction that fits into 64 bits.
std::optional<qint64> intValue(const Json& value);
// Any JSON number.
std::optional<double> doubleValue(const Json& value);
// A JSON string as text.
std::optional<QString> stringValue(const Json& value);
// A JSON string holding standard Base64, decoded strictly.
std::optional<QByteArray> base64Value(const Json& value);

std::optional<bool> readBool(const Json& object, std::string_view key);
std::optional<qint64> readInt(const Json& object, std::string_view key);
std::optional<double> readDouble(const Json& object, std::string_view key);
std::optional<QString> readString(const Json& object, std::string_view key);
std::optional<QByteArray> readBase64(const Json& object, std::string_view key);

// The text as a JSON string (UTF-8).
Json text(const QString& value);
Json text(QStringView value);
// The bytes as standard Base64 text.
Json base64(const QByteArray& bytes);
// A number that is always writable: a value that is not finite becomes `fallback`.
inline double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

std::string toStdString(const QString& value);
QString fromStdString(const std::string& value);

// Compact JSON text; invalid UTF-8 is replaced rather than failing.
QByteArray dumpCompact(const Json& value);
// Parses bytes; nothing when they are not JSON.
std::optional<Json> parse(const QByteArray& bytes);

// The case of `cases` whose raw value equals `raw` exactly.
template <typename Enum, std::size_t N, typename RawFn>
std::optional<Enum> caseNamed(const std::array<Enum, N>& cases, QStringView raw, RawFn rawOf) {
    for (Enum value : cases) {
        if (rawOf(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace json
} // namespace kestrevane
