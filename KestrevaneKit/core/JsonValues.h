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
#include <functional>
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

// The deepest nesting of arrays and objects a file of ours is read with. Real files are a few
// levels deep; a deeper document is treated as unreadable, so that nothing later recurses once
// per level through it (copying, comparing or writing a value does).
inline constexpr int kMaxDepth = 64;

// Parses bytes into objects whose members are kept sorted by key, so that an object with many
// members parses and is looked up in n log n, never n squared. Nothing when the bytes are not
// JSON or nest deeper than `maxDepth`.
std::optional<nlohmann::json> parseSorted(std::string_view bytes, int maxDepth = kMaxDepth);
// parseSorted that hands every parse event to `keep` as it happens (nlohmann's parser callback:
// the number of containers open, the event, the value read), so that a large file can be decoded
// piece by piece: a value for which `keep` answers false is dropped at once and never joins the
// result. Still bounded to `maxDepth`. A filter that throws json::StopParse ends the parse there
// (a caller's cancel, or a file found too large to be of use): nothing is returned.
struct StopParse {};
using ParseFilter = std::function<bool(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed)>;
std::optional<nlohmann::json> parseSortedFiltered(std::string_view bytes, const ParseFilter& keep,
                                                   int maxDepth = kMaxDepth);
// The same over a document read a piece at a time: `next` hands over the next bytes (valid until
// it is called again), nothing at the end, and may throw json::StopParse itself (a reader that
// sees the bytes can't be of use). Only the current piece and what the filter keeps are held.
using NextBytes = std::function<std::string_view()>;
std::optional<nlohmann::json> parseSortedFilteredStream(const NextBytes& next, const ParseFilter& keep,
                                                         int maxDepth = kMaxDepth);
// Parses bytes as parseSorted does, into the ordered form the files are decoded from.
std::optional<Json> parse(const QByteArray& bytes);
// The same with a filter, as parseSortedFiltered takes one.
std::optional<Json> parse(const QByteArray& bytes, const ParseFilter& keep);

// Where `original` holds something `written` does not: the path ("prefs.panelSizes") of the first
// member or element that is missing from `written` or differs from it, or nothing when every
// member and element of `original` is in `written` with the same value (numbers compare by value;
// `written` may hold more). Objects in `written` are expected to be small.
std::optional<std::string> firstLoss(const Json& original, const Json& written);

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
