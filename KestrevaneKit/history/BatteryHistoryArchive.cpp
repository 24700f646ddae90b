/*
 * Turns battery history into JSON and back, and joins two histories into one. Decoding is strict
 * about shape and number types but not about ranges, while merging applies the range checks, so a
 * decoded archive may still hold rows that merged drops. Encoding leaves out only rows with
 * numbers that are not finite. Merging goes through an ordered map keyed by time, which removes
 * duplicates and sorts in one step.
 */
#include "history/BatteryHistoryArchive.h"

#include "core/JsonValues.h"
#include "core/KeepNewest.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kestrevane {

namespace {

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Both ends count as valid. The explicit finite test states the rule, though NaN would fail the
// comparisons too.
bool isPercent(double value) { return std::isfinite(value) && value >= 0 && value <= 100; }

// A member that must be a JSON number.
std::optional<double> number(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    // A missing key and a value of another type, such as the string "5", give the same empty
    // result.
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<BatterySession> decodeSession(const Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto startedAt = number(object, "startedAt");
    const auto endedAt = number(object, "endedAt");
    const auto activeSeconds = number(object, "activeSeconds");
    const auto chargeUsed = number(object, "chargeUsed");
    const auto startCharge = number(object, "startCharge");
    const auto endCharge = number(object, "endCharge");
    // All six numbers are required; a zero is a present value and passes, since the test is on the
    // optionals and not on what they hold.
    if (!startedAt || !endedAt || !activeSeconds || !chargeUsed || !startCharge || !endCharge) {
        return std::nullopt;
    }
    return BatterySession{Date{*startedAt}, Date{*endedAt}, *activeSeconds, *chargeUsed, *startCharge, *endCharge};
}

std::optional<BatteryHealthPoint> decodeHealth(const Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto date = number(object, "date");
    const auto health = number(object, "health");
    const Json* cyclesValue = json::member(object, "cycles");
    const std::optional<qint64> parsedCycles = cyclesValue != nullptr ? json::intValue(*cyclesValue) : std::nullopt;
    if (!date || !health || !parsedCycles.has_value()) {
        return std::nullopt;
    }
    const qint64 cycles = parsedCycles.value_or(0);
    // Checked while still 64 bits wide, because narrowing first would change the value. A count of
    // 3000000000 exceeds the int maximum of 2147483647 and is refused, which makes decodeRows fail
    // and with it the whole file.
    if (cycles < std::numeric_limits<int>::min() || cycles > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return BatteryHealthPoint{Date{*date}, *health, static_cast<int>(cycles)};
}

// Stops at the first row that cannot be decoded and leaves the earlier ones in `rows`, so the
// caller must discard them on false. An empty array succeeds with no rows.
template <typename T, typename Decode>
bool decodeRows(const Json& root, std::string_view key, std::vector<T>& rows, Decode decode) {
    const Json* array = json::member(root, key);
    if (array == nullptr || !array->is_array()) {
        return false;
    }
    rows.reserve(array->size());
    for (const Json& element : *array) {
        std::optional<T> row = decode(element);
        if (!row) {
            return false;
        }
        rows.push_back(*row);
    }
    return true;
}

// The rows of `first` then `second` that pass `valid`, one per key (the later wins), sorted by key.
template <typename T, typename Key, typename Valid>
std::vector<T> mergeRows(const std::vector<T>& first, const std::vector<T>& second, Key key, Valid valid,
                         std::size_t limit) {
    // Validity is tested before a row's key is used: a NaN key would break the ordering the map
    // depends on.
    std::map<double, T> byKey;
    // The order of the two lists decides who wins. With a row keyed 1000 in both, the one from
    // `second` replaces the one from `first`.
    for (const std::vector<T>* rows : {&first, &second}) {
        for (const T& row : *rows) {
            if (valid(row)) {
                byKey.insert_or_assign(key(row), row);
            }
        }
    }
    std::vector<T> result;
    result.reserve(byKey.size());
    for (const auto& entry : byKey) {
        result.push_back(entry.second);
    }
    // Runs after sorting and removing duplicates, so the limit counts distinct keys: 200 different
    // sessions with a limit of 180 lose the 20 oldest.
    keepNewest(result, limit);
    return result;
}

} // namespace

// A session may start and end at the same moment and may have zero active seconds. The charge used
// is not compared with the difference between start and end charge.
bool BatteryHistoryArchive::isValid(const BatterySession& s) {
    return finite({s.startedAt.secondsSinceReference, s.endedAt.secondsSinceReference}) &&
           s.startedAt <= s.endedAt && std::isfinite(s.activeSeconds) && s.activeSeconds >= 0 &&
           isPercent(s.chargeUsed) && isPercent(s.startCharge) && isPercent(s.endCharge);
}

bool BatteryHistoryArchive::isValid(const BatteryHealthPoint& p) {
    return std::isfinite(p.date.secondsSinceReference) && std::isfinite(p.health) && p.health >= 0 &&
           p.health <= highestHealth && p.cycles >= 0;
}

// Rows outside the valid ranges are still written when their numbers are finite; calling merged
// beforehand is what removes them.
QByteArray BatteryHistoryArchive::encode() const {
    Json sessionRows = Json::array();
    for (const BatterySession& s : sessions) {
        if (!finite({s.startedAt.secondsSinceReference, s.endedAt.secondsSinceReference, s.activeSeconds,
                     s.chargeUsed, s.startCharge, s.endCharge})) {
            continue;
        }
        sessionRows.push_back(Json{{"startedAt", s.startedAt.secondsSinceReference},
                                   {"endedAt", s.endedAt.secondsSinceReference},
                                   {"activeSeconds", s.activeSeconds},
                                   {"chargeUsed", s.chargeUsed},
                                   {"startCharge", s.startCharge},
                                   {"endCharge", s.endCharge}});
    }
    Json healthRows = Json::array();
    for (const BatteryHealthPoint& p : health) {
        if (!finite({p.date.secondsSinceReference, p.health})) {
            continue;
        }
        healthRows.push_back(
            Json{{"date", p.date.secondsSinceReference}, {"health", p.health}, {"cycles", p.cycles}});
    }
    return json::dumpCompact(Json{{"sessions", std::move(sessionRows)}, {"health", std::move(healthRows)}});
}

std::optional<BatteryHistoryArchive> BatteryHistoryArchive::decode(const QByteArray& bytes) {
    const std::optional<Json> root = json::parse(bytes);
    if (!root || !root->is_object()) {
        return std::nullopt;
    }
    BatteryHistoryArchive archive;
    // Both arrays must be readable. The archive is filled in place, and returning nothing here
    // keeps a half-filled one from reaching the caller.
    if (!decodeRows(*root, "sessions", archive.sessions, decodeSession) ||
        !decodeRows(*root, "health", archive.health, decodeHealth)) {
        return std::nullopt;
    }
    return archive;
}

BatteryHistoryArchive BatteryHistoryArchive::merged(const BatteryHistoryArchive& stored,
                                                    const BatteryHistoryArchive& memory) {
    BatteryHistoryArchive result;
    // Memory goes second so that its version of a session replaces the stored one with the same
    // start.
    result.sessions = mergeRows(
        stored.sessions, memory.sessions, [](const BatterySession& s) { return s.startedAt.secondsSinceReference; },
        [](const BatterySession& s) { return isValid(s); }, maxSessions);
    result.health = mergeRows(
        stored.health, memory.health, [](const BatteryHealthPoint& p) { return p.date.secondsSinceReference; },
        [](const BatteryHealthPoint& p) { return isValid(p); }, maxHealthPoints);
    return result;
}


} // namespace kestrevane
