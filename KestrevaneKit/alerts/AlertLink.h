#pragma once
// What clicking an alert opens, given by whoever posts it.
#include "core/HistoryMetric.h"
#include "core/ModuleID.h"

#include <optional>

namespace kestrevane {

struct AlertLink {
    enum class Kind {
        moduleDefault, // the module's panel; its log entry opens the module's history metric
        metric,        // the module's panel; its log entry opens `metric`'s history
        costs,         // the module's panel on the AI costs tab; its log entry has no history
    };
    Kind kind = Kind::moduleDefault;
    HistoryMetric metric = HistoryMetric::cpu; // used only by `metric`

    static AlertLink moduleDefault() { return {}; }
    static AlertLink forMetric(HistoryMetric metric) { return {Kind::metric, metric}; }
    static AlertLink costs() { return {Kind::costs, HistoryMetric::cpu}; }

    // The history metric of the log entry for an alert of `module`.
    std::optional<HistoryMetric> historyMetric(ModuleID module) const {
        switch (kind) {
        case Kind::metric: return metric;
        case Kind::costs: return std::nullopt;
        case Kind::moduleDefault: break;
        }
        return historyMetricForModule(module);
    }
    bool opensCosts() const { return kind == Kind::costs; }

    friend bool operator==(const AlertLink&, const AlertLink&) = default;
};

} // namespace kestrevane
