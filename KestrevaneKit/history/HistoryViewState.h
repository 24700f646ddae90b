#pragma once
// What the Usage History window remembers while it exists, and every rule that changes it: the
// metric and range, the scrub and the drag on the chart, the selected interval, focus requests
// from alerts, and the investigation built from the selection. Plain value; the view only draws.
#include "core/HistoryFocus.h"
#include "history/HistoryChartModel.h"
#include "history/HistoryInvestigation.h"
#include "history/HistoryRange.h"

#include <optional>

namespace kestrevane {

class HistoryStore;

struct HistoryViewState {
    HistoryMetric metric = HistoryMetric::cpu;
    HistoryRange range = HistoryRange::h1;
    std::optional<HistoryMetric> hovered;
    std::optional<long long> scrub; // an index into the chart model's points
    std::optional<long long> dragStartIndex;
    std::optional<DateInterval> selectedInterval;
    bool showingExport = false;
    bool keepsSelectionAcrossRangeChange = false;

    // A rail row: the metric changes, the scrub goes, the selection stays.
    void selectMetric(HistoryMetric chosen);
    // The range control (and focus requests): runs rangeDidChange when the range changes.
    void selectRange(HistoryRange chosen);
    // Without the keep flag a range change drops the selection, the scrub, the drag and the
    // export sheet; with it only the flag goes.
    void rangeDidChange();
    // An alert's request: its metric (or its module's), the range its age falls in, the interval
    // around its date. A module without a metric changes nothing.
    void applyFocus(const std::optional<HistoryFocus>& focus, const Date& now);
    // Entering and leaving rail rows in any order.
    void hoverEntered(HistoryMetric row) { hovered = row; }
    void hoverLeft(HistoryMetric row);

    // The chart: a pointer at plot position x (0…1) scrubs to the nearest point while there are
    // at least two values.
    void scrubTo(double x, bool hasData, const HistoryChartModel& model);
    void dragChanged(double x, bool hasData, const HistoryChartModel& model);
    void endDrag(const std::vector<HistoryChartModel::Point>& points);
    // The band shown: the drag in progress between two different points, else the selection.
    std::optional<DateInterval> band(const std::vector<HistoryChartModel::Point>& points) const;

    // The selection's investigation: the chart's metric, then CPU, GPU, memory pressure and CPU
    // temperature (without repeating it), at the range's resolution.
    std::optional<HistoryInvestigation> makeInvestigation(const HistoryStore& history) const;

    friend bool operator==(const HistoryViewState&, const HistoryViewState&) = default;
};

} // namespace kestrevane
