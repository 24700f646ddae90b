#pragma once
// Whether the computer has a source for a recorded metric, read from the latest readings: the Usage
// History window says so in place of collecting a history that will never come.
#include "core/HistoryMetric.h"

#include <QString>

#include <optional>

namespace kestrevane {

class MetricStore;

// The text shown instead of the collecting notice when nothing on this computer records `metric`
// (no GPU utilisation, no CPU temperature once the sensors were looked for, no built-in battery); none
// while the metric has a source or its source is still being looked for.
std::optional<QString> historyUnavailableText(HistoryMetric metric, const MetricStore& store);

} // namespace kestrevane
