/*
 * Turns the bytes of the history file into a HistoryPersisted and back, and tidies what was
 * loaded. The decoder reads the day and the week through one set of helpers, which throw Rejected
 * at the first wrong value; the decoder and the encoder both catch it and return its text. After
 * decoding, alignHistorySeries has to run before dropOutOfRangeHistoryPoints, which walks the four
 * arrays of a metric by one index. historyAheadReference supplies the date that the dropping step
 * measures against.
 */
#include "history/HistoryFile.h"

#include "core/KeepNewest.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <string>

namespace kestrevane {

namespace {

using simdjson::dom::element;

// Carries the reason for a failure out of nested helpers and lambdas. decodeHistoryFile and
// encodeHistoryFile catch it, so it does not reach their callers.
struct Rejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the elements of one array may be. It selects the check in readMap and the wording of the
// error.
enum class Element { number, optionalNumber, boolean };

const char* elementName(Element element)
{
    switch (element) {
    case Element::number: return "a number";
    case Element::optionalNumber: return "a number or null";
    case Element::boolean: return "a boolean";
    }
    return "";
}

// The member `key` of the root object, when it is there.
std::optional<element> memberAt(const simdjson::dom::object& root, const char* key)
{
    element found;
    // A lookup that fails for whatever reason counts as an absent member.
    if (root.at_key(key).get(found) != simdjson::SUCCESS)
        return std::nullopt;
    return found;
}

// The object under `key`: required ones must be objects; optional ones may be absent or null.
std::optional<simdjson::dom::object> objectAt(const simdjson::dom::object& root, const char* key, bool required)
{
    const std::optional<element> found = memberAt(root, key);
    // An explicit null is treated like an absent member: an error for a required object, no object
    // for an optional one.
    if (!found || found->is_null()) {
        if (required)
            throw Rejected(std::string("\"") + key + "\" is missing");
        return std::nullopt;
    }
    simdjson::dom::object object;
    if (found->get_object().get(object) != simdjson::SUCCESS)
        throw Rejected(std::string("\"") + key + "\" is not an object");
    return object;
}

double finiteNumber(const element& value, const char* key, std::string_view metric, Element element)
{
    double number = 0;
    // get_double converts integers too, so 42 reads as 42.0. A null, a string or a boolean fails
    // is_number.
    if (!value.is_number() || value.get_double().get(number) != simdjson::SUCCESS)
        throw Rejected(std::string("\"") + key + "\" of \"" + std::string(metric) + "\" holds a value that is not " +
                       elementName(element));
    if (!std::isfinite(number))
        throw Rejected(std::string("\"") + key + "\" of \"" + std::string(metric) + "\" holds a number out of range");
    return number;
}

// Each member of the object under `key`: checks every array's elements, keeps those of metrics.
template <typename T, typename Convert>
std::map<HistoryMetric, std::vector<T>> readMap(const simdjson::dom::object& root, const char* key, bool required,
                                                Element kind, Convert convert)
{
    std::map<HistoryMetric, std::vector<T>> result;
    const std::optional<simdjson::dom::object> object = objectAt(root, key, required);
    if (!object)
        return result;
    for (const simdjson::dom::key_value_pair field : *object) {
        simdjson::dom::array array;
        if (field.value.get_array().get(array) != simdjson::SUCCESS)
            throw Rejected(std::string("\"") + key + "\" of \"" + std::string(field.key) + "\" is not an array");
        std::vector<T> values;
        values.reserve(array.size());
        for (const element item : array) {
            // convert is called with a bool here and with an optional number in the other
            // branches, so each converter has to compile for both argument types, whatever kind
            // is.
            if (kind == Element::boolean) {
                bool flag = false;
                if (item.get_bool().get(flag) != simdjson::SUCCESS)
                    throw Rejected(std::string("\"") + key + "\" of \"" + std::string(field.key) +
                                   "\" holds a value that is not " + elementName(kind));
                values.push_back(convert(flag));
            } else if (kind == Element::optionalNumber && item.is_null()) {
                values.push_back(convert(std::optional<double>()));
            } else {
                // The optional is always filled here. It is empty only on the null branch above,
                // which Element::number does not reach, so converters for that kind may
                // dereference it.
                values.push_back(convert(std::optional<double>(finiteNumber(item, key, field.key, kind))));
            }
        }
        const QString name = QString::fromUtf8(field.key.data(), static_cast<qsizetype>(field.key.size()));
        // When two fields name the same metric, the later array replaces the earlier one.
        if (const std::optional<HistoryMetric> metric = historyMetricFromRawValue(name))
            result[*metric] = std::move(values);
    }
    return result;
}

// Only the averages are required. The other three objects may be missing and then give empty maps,
// which alignHistorySeries later fills to match the averages.
HistorySeries readSeries(const simdjson::dom::object& root, const char* values, const char* times, const char* peaks,
                         const char* breaks)
{
    HistorySeries series;
    // readMap instantiates every converter for bool as well, so each lambda needs a branch for the
    // type it does not expect. That branch exists to compile; the Element passed beside it keeps
    // it from running.
    series.averages = readMap<double>(root, values, true, Element::number, [](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>)
            return 0.0;
        else
            return *v;
    });
    series.times = readMap<Date>(root, times, false, Element::number, [](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>)
            return Date{};
        else
            return Date::fromSecondsSinceReference(*v);
    });
    series.peaks = readMap<std::optional<double>>(root, peaks, false, Element::optionalNumber, [](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>)
            return std::optional<double>();
        else
            return v;
    });
    series.breaks = readMap<bool>(root, breaks, false, Element::boolean, [](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>)
            return v;
        else
            return false;
    });
    return series;
}

// Lines an array up with the newest end of the values. With count 5, an array of 3 gets two pads
// in front, so its last entry still belongs to the last value; with count 3, an array of 5 loses
// its first two.
template <typename T>
void padOrCut(std::vector<T>& values, std::size_t count, const T& pad)
{
    if (values.size() < count)
        values.insert(values.begin(), count - values.size(), pad);
    else
        keepNewest(values, count);
}

} // namespace

HistoryDecoded decodeHistoryFile(const QByteArray& bytes)
{
    HistoryDecoded decoded;
    try {
        // simdjson: a full file (about 0.75 MB of numbers) parses in a fraction of the time.
        simdjson::dom::parser parser;
        // The root and the objects taken from it are views into the parser's own document, so
        // whatever is kept must be copied into the record while the parser is alive.
        element root;
        if (const simdjson::error_code error =
                parser.parse(bytes.constData(), static_cast<std::size_t>(bytes.size())).get(root))
            throw Rejected(std::string("the file is not valid JSON: ") + simdjson::error_message(error));
        simdjson::dom::object object;
        if (root.get_object().get(object) != simdjson::SUCCESS)
            throw Rejected("the file is not a JSON object");
        HistoryPersisted record;
        record.day = readSeries(object, "buf24h", "times24h", "peaks24h", "breaks24h");
        record.week = readSeries(object, "buf7d", "times7d", "peaks7d", "breaks7d");
        // Absent or null leaves the field untouched, which keeps "not recorded" apart from a
        // stored false.
        if (const std::optional<element> clean = memberAt(object, "closedCleanly"); clean && !clean->is_null()) {
            bool flag = false;
            if (clean->get_bool().get(flag) != simdjson::SUCCESS)
                throw Rejected("\"closedCleanly\" is not a boolean");
            record.closedCleanly = flag;
        }
        // Set as the last step, so a rejection anywhere above leaves value empty and no half-read
        // record gets out.
        decoded.value = std::move(record);
    } catch (const Rejected& error) {
        decoded.error = QString::fromUtf8(error.what());
    }
    return decoded;
}

void alignHistorySeries(HistorySeries& series)
{
    // The metrics are collected first because operator[] in the loop below adds missing entries to
    // both maps.
    std::vector<HistoryMetric> metrics;
    for (const auto& [metric, values] : series.averages)
        metrics.push_back(metric);
    for (const auto& [metric, dates] : series.times) {
        if (!series.averages.contains(metric))
            metrics.push_back(metric);
    }
    for (HistoryMetric metric : metrics) {
        std::vector<double>& values = series.averages[metric];
        std::vector<Date>& dates = series.times[metric];
        // With 5 values and 3 dates n is 3, and the newest 3 of each are kept. With 5 values and
        // no dates operator[] has just made an empty date array, so n is 0 and both end up empty.
        const std::size_t n = std::min(values.size(), dates.size());
        keepNewest(values, n);
        keepNewest(dates, n);
    }
    // Runs after the cut, since the final number of values decides the length of the peaks and
    // breaks. Peaks or breaks of a metric that has no averages are not visited.
    for (const auto& [metric, values] : series.averages) {
        padOrCut(series.peaks[metric], values.size(), std::optional<double>());
        padOrCut(series.breaks[metric], values.size(), false);
    }
}

HistoryValueRange historyValueRange(HistoryMetric metric)
{
    switch (metric) {
    case HistoryMetric::cpuTemp: return {-100.0, 300.0};
    case HistoryMetric::download:
    case HistoryMetric::upload: return {0.0, 1e9};   // KB/s
    case HistoryMetric::diskRead: return {0.0, 1e6}; // MB/s
    // These leave the switch and take the 0 to 100 range below it.
    case HistoryMetric::cpu:
    case HistoryMetric::gpu:
    case HistoryMetric::memPressure:
    case HistoryMetric::battery:
    case HistoryMetric::codexWeekly: break;
    }
    return {0.0, 100.0};
}

std::optional<Date> historyAheadReference(const HistoryPersisted& record, const Date& now,
                                          const std::optional<Date>& savedAt)
{
    // With now at 10:00 and a save at 12:00 the same day, the reference is 12:00 and dates up to
    // 12:00 on the next day are accepted.
    const Date reference = savedAt && *savedAt > now ? *savedAt : now;
    const Date latest = reference.adding(historyAheadAllowance);
    bool anyDated = false;
    for (const HistorySeries* series : {&record.day, &record.week}) {
        for (const auto& [metric, dates] : series->times) {
            for (const Date& date : dates) {
                // One date within the allowance is enough to settle it: the clock is usable and
                // the search ends.
                if (!(date > latest))
                    return reference;
                anyDated = true;
            }
        }
    }
    // A record without dates also gets the reference, because there is nothing in it to suggest a
    // clock that is behind.
    return anyDated ? std::nullopt : std::optional<Date>(reference);
}

// The series must be aligned first: the loop runs to the length of the values and reads dates,
// peaks and breaks at the same index, so a shorter array would be read past its end.
std::size_t dropOutOfRangeHistoryPoints(HistorySeries& series, const std::optional<Date>& reference)
{
    // 2000-01-01 00:00:00 UTC, a leap year before the reference date.
    const Date earliest = Date::fromSecondsSinceReference(-366.0 * 86400.0);
    // Without a reference, no point is too late.
    const Date latest = reference ? reference->adding(historyAheadAllowance)
                                  : Date::fromSecondsSinceReference(std::numeric_limits<double>::infinity());
    std::size_t dropped = 0;
    for (auto& [metric, values] : series.averages) {
        const HistoryValueRange range = historyValueRange(metric);
        std::vector<Date>& dates = series.times[metric];
        std::vector<std::optional<double>>& peaks = series.peaks[metric];
        std::vector<bool>& breaks = series.breaks[metric];
        std::size_t kept = 0;
        bool breakNext = false;
        // Compacts the four arrays in place. kept never exceeds i, so a write cannot overwrite a
        // point that is still to be read. If points 1 and 2 of 0 to 4 are dropped, point 3 moves
        // to slot 1 and is marked with a break, point 4 moves to slot 2, and the count returned
        // grows by 2.
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A missing peak is accepted. A value or peak that is NaN fails both comparisons in
            // contains and is dropped.
            const bool inRange = dates[i] >= earliest && dates[i] <= latest && range.contains(values[i]) &&
                                 (!peaks[i] || range.contains(*peaks[i]));
            if (!inRange) {
                ++dropped;
                breakNext = true;
                continue;
            }
            values[kept] = values[i];
            dates[kept] = dates[i];
            peaks[kept] = peaks[i];
            // A break the point already had is kept, and one is added when points just before it
            // were dropped. Without it the points on both sides of the hole would appear to be
            // continuous.
            breaks[kept] = breaks[i] || breakNext;
            breakNext = false;
            ++kept;
        }
        // Cuts off the leftovers behind the kept points; all four arrays stay equally long.
        values.resize(kept);
        dates.resize(kept);
        peaks.resize(kept);
        breaks.resize(kept);
    }
    return dropped;
}

HistoryEncoded encodeHistoryFile(const HistoryPersisted& record)
{
    using ordered = nlohmann::ordered_json;
    HistoryEncoded encoded;
    try {
        const auto values = [](const std::map<HistoryMetric, std::vector<double>>& map) {
            ordered object = ordered::object();
            for (const auto& [metric, array] : map) {
                ordered items = ordered::array();
                for (double value : array) {
                    // Checked by hand because the JSON library does not fail on such a number: it
                    // would print null.
                    if (!std::isfinite(value))
                        throw Rejected("\"" + rawValue(metric).toStdString() + "\" holds a value that is not finite");
                    items.push_back(value);
                }
                object[rawValue(metric).toStdString()] = std::move(items);
            }
            return object;
        };
        const auto dates = [](const std::map<HistoryMetric, std::vector<Date>>& map) {
            ordered object = ordered::object();
            for (const auto& [metric, array] : map) {
                ordered items = ordered::array();
                for (const Date& date : array) {
                    if (!std::isfinite(date.secondsSinceReference))
                        throw Rejected("\"" + rawValue(metric).toStdString() + "\" holds a date that is not finite");
                    items.push_back(date.secondsSinceReference);
                }
                object[rawValue(metric).toStdString()] = std::move(items);
            }
            return object;
        };
        const auto peaks = [](const std::map<HistoryMetric, std::vector<std::optional<double>>>& map) {
            ordered object = ordered::object();
            for (const auto& [metric, array] : map) {
                ordered items = ordered::array();
                for (const std::optional<double>& peak : array) {
                    // A null keeps the place of a missing peak, so the later peaks stay at the
                    // index of their values when read back.
                    if (peak && std::isfinite(*peak))
                        items.push_back(*peak);
                    else
                        items.push_back(nullptr);
                }
                object[rawValue(metric).toStdString()] = std::move(items);
            }
            return object;
        };
        const auto breaks = [](const std::map<HistoryMetric, std::vector<bool>>& map) {
            ordered object = ordered::object();
            for (const auto& [metric, array] : map) {
                ordered items = ordered::array();
                // The elements of a vector<bool> are proxies; naming the type bool makes each one
                // a JSON boolean.
                for (bool flag : array)
                    items.push_back(flag);
                object[rawValue(metric).toStdString()] = std::move(items);
            }
            return object;
        };
        ordered root = ordered::object();
        // The keys have to stay the same as those in decodeHistoryFile, or a saved series would
        // not be found again. ordered_json writes them in the order of these assignments.
        root["buf24h"] = values(record.day.averages);
        root["buf7d"] = values(record.week.averages);
        root["times24h"] = dates(record.day.times);
        root["times7d"] = dates(record.week.times);
        root["peaks24h"] = peaks(record.day.peaks);
        root["peaks7d"] = peaks(record.week.peaks);
        root["breaks24h"] = breaks(record.day.breaks);
        root["breaks7d"] = breaks(record.week.breaks);
        // An unset flag is written as false, so it reads back as false rather than as unset.
        root["closedCleanly"] = record.closedCleanly.value_or(false);
        const std::string text = root.dump();
        encoded.bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const Rejected& error) {
        encoded.error = QString::fromUtf8(error.what());
    } catch (const nlohmann::json::exception& error) {
        // Bytes are assigned only after dump has succeeded, so they are still empty when either
        // handler runs.
        encoded.error = QString::fromUtf8(error.what());
    }
    return encoded;
}

} // namespace kestrevane
