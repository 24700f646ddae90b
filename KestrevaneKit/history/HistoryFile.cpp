#include "history/HistoryFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace kestrevane {

namespace {

using nlohmann::json;

struct Rejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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

// The object under `key`: required ones must be objects; optional ones may be absent or null.
const json* objectAt(const json& root, const char* key, bool required)
{
    const auto found = root.find(key);
    if (found == root.end() || found->is_null()) {
        if (required)
            throw Rejected(std::string("\"") + key + "\" is missing");
        return nullptr;
    }
    if (!found->is_object())
        throw Rejected(std::string("\"") + key + "\" is not an object");
    return &*found;
}

double finiteNumber(const json& value, const char* key, const std::string& metric, Element element)
{
    if (!value.is_number())
        throw Rejected(std::string("\"") + key + "\" of \"" + metric + "\" holds a value that is not " +
                       elementName(element));
    const double number = value.get<double>();
    if (!std::isfinite(number))
        throw Rejected(std::string("\"") + key + "\" of \"" + metric + "\" holds a number out of range");
    return number;
}

// Each member of the object under `key`: checks every array's elements, keeps those of metrics.
template <typename T, typename Convert>
std::map<HistoryMetric, std::vector<T>> readMap(const json& root, const char* key, bool required, Element element,
                                                Convert convert)
{
    std::map<HistoryMetric, std::vector<T>> result;
    const json* object = objectAt(root, key, required);
    if (object == nullptr)
        return result;
    for (const auto& [name, array] : object->items()) {
        if (!array.is_array())
            throw Rejected(std::string("\"") + key + "\" of \"" + name + "\" is not an array");
        std::vector<T> values;
        values.reserve(array.size());
        for (const json& item : array) {
            if (element == Element::boolean) {
                if (!item.is_boolean())
                    throw Rejected(std::string("\"") + key + "\" of \"" + name + "\" holds a value that is not " +
                                   elementName(element));
            } else if (!(element == Element::optionalNumber && item.is_null())) {
                finiteNumber(item, key, name, element);
            }
            values.push_back(convert(item));
        }
        if (const std::optional<HistoryMetric> metric = historyMetricFromRawValue(QString::fromStdString(name)))
            result[*metric] = std::move(values);
    }
    return result;
}

HistorySeries readSeries(const json& root, const char* values, const char* times, const char* peaks,
                         const char* breaks)
{
    HistorySeries series;
    series.averages = readMap<double>(root, values, true, Element::number, [](const json& j) { return j.get<double>(); });
    series.times = readMap<Date>(root, times, false, Element::number,
                                 [](const json& j) { return Date::fromSecondsSinceReference(j.get<double>()); });
    series.peaks = readMap<std::optional<double>>(root, peaks, false, Element::optionalNumber,
                                                  [](const json& j) -> std::optional<double> {
                                                      if (j.is_null())
                                                          return std::nullopt;
                                                      return j.get<double>();
                                                  });
    series.breaks = readMap<bool>(root, breaks, false, Element::boolean, [](const json& j) { return j.get<bool>(); });
    return series;
}

template <typename T>
void keepNewest(std::vector<T>& values, std::size_t count)
{
    if (values.size() > count)
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() - count));
}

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
        const json root = json::parse(bytes.begin(), bytes.end());
        if (!root.is_object())
            throw Rejected("the file is not a JSON object");
        HistoryPersisted record;
        record.day = readSeries(root, "buf24h", "times24h", "peaks24h", "breaks24h");
        record.week = readSeries(root, "buf7d", "times7d", "peaks7d", "breaks7d");
        const auto clean = root.find("closedCleanly");
        if (clean != root.end() && !clean->is_null()) {
            if (!clean->is_boolean())
                throw Rejected("\"closedCleanly\" is not a boolean");
            record.closedCleanly = clean->get<bool>();
        }
        decoded.value = std::move(record);
    } catch (const json::exception& error) {
        decoded.error = QString::fromUtf8(error.what());
    } catch (const Rejected& error) {
        decoded.error = QString::fromUtf8(error.what());
    }
    return decoded;
}

void alignHistorySeries(HistorySeries& series)
{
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
        const std::size_t n = std::min(values.size(), dates.size());
        keepNewest(values, n);
        keepNewest(dates, n);
    }
    for (const auto& [metric, values] : series.averages) {
        padOrCut(series.peaks[metric], values.size(), std::optional<double>());
        padOrCut(series.breaks[metric], values.size(), false);
    }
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
                for (bool flag : array)
                    items.push_back(flag);
                object[rawValue(metric).toStdString()] = std::move(items);
            }
            return object;
        };
        ordered root = ordered::object();
        root["buf24h"] = values(record.day.averages);
        root["buf7d"] = values(record.week.averages);
        root["times24h"] = dates(record.day.times);
        root["times7d"] = dates(record.week.times);
        root["peaks24h"] = peaks(record.day.peaks);
        root["peaks7d"] = peaks(record.week.peaks);
        root["breaks24h"] = breaks(record.day.breaks);
        root["breaks7d"] = breaks(record.week.breaks);
        root["closedCleanly"] = record.closedCleanly.value_or(false);
        const std::string text = root.dump();
        encoded.bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const Rejected& error) {
        encoded.error = QString::fromUtf8(error.what());
    } catch (const nlohmann::json::exception& error) {
        encoded.error = QString::fromUtf8(error.what());
    }
    return encoded;
}

} // namespace kestrevane
