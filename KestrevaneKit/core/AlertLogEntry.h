#pragma once
// One entry of the recent-alerts log.
#include "core/Date.h"
#include "core/HistoryMetric.h"
#include "core/ModuleID.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace kestrevane {

struct AlertLogEntry {
    QUuid id;
    ModuleID module = ModuleID::dash;
    QString title;
    Date date;
    std::optional<HistoryMetric> historyMetric; // the usage-history metric to open, when any
    bool opensCosts = false;

    friend bool operator==(const AlertLogEntry&, const AlertLogEntry&) = default;
};

} // namespace kestrevane
