#pragma once
// What a strip item says to a screen reader: the presentation's spoken value, and with a screen
// reader running, a description of the item's chart.
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"
#include "strip/StripPresentation.h"

#include <QString>

#include <functional>
#include <span>

namespace kestrevane {

class AppState;
class MetricStore;

// "rising", "falling", "steady" or "trend not available".
QString trendWord(std::span<const double> values);

// label + ": current …, trend; range … to …", or label + ": no readings".
QString chartSummary(const QString& label, std::span<const double> values,
                     const std::function<QString(double)>& formatter);

// The description of the module's chart (live and stale items only; otherwise the spoken value).
QString stripChartDescription(ModuleID module, const MetricStore& store, const AppState& appState,
                              const StripPresentation& presentation, bool chartOnly);

// The value an item speaks in `mode`; `screenReader` says whether a screen reader is running.
QString stripSpokenValue(ModuleID module, const MetricStore& store, const AppState& appState,
                         const StripPresentation& presentation, MenuBarDisplayMode mode, bool screenReader);

} // namespace kestrevane
