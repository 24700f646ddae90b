/*
 * Ties each history metric to its text, its JSON form and its module. One table of names serves
 * text and JSON in both directions, and two switches map between modules and metrics. JSON
 * decoding goes through historyMetricFromJson, which reports failure as an empty result, and
 * from_json turns that into an exception.
 */
#include "core/HistoryMetric.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kestrevane {

namespace {

// Indexed by the enum's number, so the order must match the declaration order in HistoryMetric; a
// swap here would silently rename stored metrics.
constexpr std::array<const char*, historyMetricCount> rawValues{
    "cpu", "gpu", "memPressure", "cpuTemp", "download", "upload", "diskRead", "battery", "codexWeekly",
};

} // namespace

QString rawValue(HistoryMetric metric)
{
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(metric)]);
}

std::optional<HistoryMetric> historyMetricFromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (raw == QLatin1String(rawValues[i]))
            return static_cast<HistoryMetric>(i);
    }
    return std::nullopt;
}

const std::array<HistoryMetric, historyMetricCount>& allHistoryMetrics()
{
    static constexpr std::array<HistoryMetric, historyMetricCount> all{
        HistoryMetric::cpu,      HistoryMetric::gpu,    HistoryMetric::memPressure,
        HistoryMetric::cpuTemp,  HistoryMetric::download, HistoryMetric::upload,
        HistoryMetric::diskRead, HistoryMetric::battery, HistoryMetric::codexWeekly,
    };
    return all;
}

// Not the inverse of colourModule: upload belongs to net, but net leads back to download.
std::optional<HistoryMetric> historyMetricForModule(ModuleID module)
{
    switch (module) {
    case ModuleID::cpu: return HistoryMetric::cpu;
    case ModuleID::gpu: return HistoryMetric::gpu;
    case ModuleID::mem: return HistoryMetric::memPressure;
    case ModuleID::dsk: return HistoryMetric::diskRead;
    case ModuleID::net: return HistoryMetric::download;
    case ModuleID::sen: return HistoryMetric::cpuTemp;
    case ModuleID::bat: return HistoryMetric::battery;
    case ModuleID::cx: return HistoryMetric::codexWeekly;
    default: return std::nullopt;
    }
}

ModuleID colourModule(HistoryMetric metric)
{
    switch (metric) {
    case HistoryMetric::cpu: return ModuleID::cpu;
    case HistoryMetric::gpu: return ModuleID::gpu;
    case HistoryMetric::memPressure: return ModuleID::mem;
    case HistoryMetric::cpuTemp: return ModuleID::sen;
    case HistoryMetric::download:
    case HistoryMetric::upload: return ModuleID::net;
    case HistoryMetric::diskRead: return ModuleID::dsk;
    case HistoryMetric::battery: return ModuleID::bat;
    case HistoryMetric::codexWeekly: return ModuleID::cx;
    }
    return ModuleID::cpu;
}

// Hashes the text, not the enum's number, so the result does not depend on declaration order.
std::size_t qHash(HistoryMetric metric, std::size_t seed) noexcept
{
    return ::qHash(rawValue(metric), seed);
}

void to_json(nlohmann::json& j, HistoryMetric metric)
{
    j = rawValues[static_cast<std::size_t>(metric)];
}

std::optional<HistoryMetric> historyMetricFromJson(const nlohmann::json& j)
{
    // The type is checked first because get_ref throws on a value that is not a string.
    if (!j.is_string())
        return std::nullopt;
    return historyMetricFromRawValue(QString::fromStdString(j.get_ref<const std::string&>()));
}

void from_json(const nlohmann::json& j, HistoryMetric& metric)
{
    const std::optional<HistoryMetric> m = historyMetricFromJson(j);
    // 302 is the id nlohmann gives to type errors for a value of the wrong type. The throw comes
    // before the assignment, so the caller's metric keeps its old value.
    if (!m)
        throw nlohmann::json::type_error::create(302, "not a history metric: " + j.dump(), &j);
    metric = *m;
}

} // namespace kestrevane
