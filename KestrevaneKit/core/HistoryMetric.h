#pragma once
// The nine readings that the usage history records, and the modules they belong to.
#include "core/ModuleID.h"

#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace kestrevane {

// Declaration order is the order of every loop over the metrics.
enum class HistoryMetric {
    cpu,
    gpu,
    memPressure,
    cpuTemp,
    download,
    upload,
    diskRead,
    battery,
    codexWeekly,
};

inline constexpr std::size_t historyMetricCount = 9;

// The raw value, equal to the case name ("memPressure", "codexWeekly", ...).
QString rawValue(HistoryMetric metric);

// Exact match against the nine raw values; anything else gives no metric.
std::optional<HistoryMetric> historyMetricFromRawValue(QStringView raw);

// All nine metrics in declaration order.
const std::array<HistoryMetric, historyMetricCount>& allHistoryMetrics();

// The metric shown for a module, or none for modules without a recorded metric.
std::optional<HistoryMetric> historyMetricForModule(ModuleID module);

// The module whose accent colours the metric (upload and download both belong to net).
ModuleID colourModule(HistoryMetric metric);

// Hash of the raw-value string.
std::size_t qHash(HistoryMetric metric, std::size_t seed = 0) noexcept;

// JSON: the raw-value string. Decoding any other value throws nlohmann::json::type_error;
// historyMetricFromJson is the non-throwing form.
void to_json(nlohmann::json& j, HistoryMetric metric);
void from_json(const nlohmann::json& j, HistoryMetric& metric);
std::optional<HistoryMetric> historyMetricFromJson(const nlohmann::json& j);

} // namespace kestrevane

template <>
struct std::hash<kestrevane::HistoryMetric> {
    std::size_t operator()(kestrevane::HistoryMetric m) const noexcept { return kestrevane::qHash(m); }
};
