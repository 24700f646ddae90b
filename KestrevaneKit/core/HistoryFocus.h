#pragma once
// A request to the Usage History window to show a module, a moment and a metric.
#include "core/Date.h"
#include "core/HistoryMetric.h"
#include "core/ModuleID.h"

#include <QUuid>
#include <optional>

namespace kestrevane {

struct HistoryFocus {
    QUuid requestID; // new for every request, so two requests are never equal
    ModuleID module = ModuleID::dash;
    Date date;
    std::optional<HistoryMetric> metric;

    friend bool operator==(const HistoryFocus&, const HistoryFocus&) = default;
};

} // namespace kestrevane
