/*
 * Turns clicks, drags and focus requests into changes of a few fields that have to agree with each
 * other. A drag calls dragChanged() repeatedly and then endDrag(), which converts two point
 * indices into an interval of time, and makeInvestigation() reads the history over that interval.
 * The indices mean something only for the points they were taken from, so they are checked before
 * use.
 */
#include "history/HistoryViewState.h"

#include "history/HistoryStore.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

void HistoryViewState::selectMetric(HistoryMetric chosen)
{
    metric = chosen;
    scrub.reset();
}

void HistoryViewState::selectRange(HistoryRange chosen)
{
    if (range == chosen)
        return;
    range = chosen;
    rangeDidChange();
}

void HistoryViewState::rangeDidChange()
{
    if (keepsSelectionAcrossRangeChange) {
        keepsSelectionAcrossRangeChange = false;
        return;
    }
    selectedInterval.reset();
    scrub.reset();
    dragStartIndex.reset();
    showingExport = false;
}

void HistoryViewState::applyFocus(const std::optional<HistoryFocus>& focus, const Date& now)
{
    if (!focus)
        return;
    std::optional<HistoryMetric> chosen = focus->metric;
    if (!chosen)
        chosen = historyMetricForModule(focus->module);
    if (!chosen)
        return;
    metric = *chosen;
    const double age = now.secondsSince(focus->date);
    HistoryRange wanted = HistoryRange::d7;
    // An unusable or future age counts as recent. The limits are inclusive: 3600 seconds still
    // gives one hour, 3601 gives a day and 86401 gives seven days.
    if (std::isnan(age) || age < 0 || age <= 3600)
        wanted = HistoryRange::h1;
    else if (age <= 86400)
        wanted = HistoryRange::h24;
    if (range != wanted) {
        // Set only when the range changes, because rangeDidChange() uses the flag up. Left
        // standing, it would spare the selection at the user's next range change.
        keepsSelectionAcrossRangeChange = true;
        range = wanted;
        rangeDidChange();
    }
    selectedInterval = HistoryInvestigation::defaultInterval(focus->date, wanted);
    scrub.reset();
    dragStartIndex.reset();
}

void HistoryViewState::hoverLeft(HistoryMetric row)
{
    if (hovered == row)
        hovered.reset();
}

void HistoryViewState::scrubTo(double x, bool hasData, const HistoryChartModel& model)
{
    if (!hasData) {
        scrub.reset();
        return;
    }
    scrub = model.nearestIndex(std::clamp(x, 0.0, 1.0));
}

void HistoryViewState::dragChanged(double x, bool hasData, const HistoryChartModel& model)
{
    scrubTo(x, hasData, model);
    // The start is fixed by the first move that finds a point; later moves only shift the scrub.
    if (!dragStartIndex)
        dragStartIndex = scrub;
}

void HistoryViewState::endDrag(const std::vector<HistoryChartModel::Point>& points)
{
    const std::optional<long long> a = dragStartIndex;
    const std::optional<long long> b = scrub;
    dragStartIndex.reset();
    const auto count = static_cast<long long>(points.size());
    // The points may have become fewer during the drag. An index outside them ends the drag and
    // leaves the earlier selection.
    if (!a || !b || *a < 0 || *b < 0 || *a >= count || *b >= count)
        return;
    const auto lo = static_cast<std::size_t>(std::min(*a, *b));
    const auto hi = static_cast<std::size_t>(std::max(*a, *b));
    // A click on a point that covers a single instant would select an interval of no length, so it
    // gets the default one around its date.
    if (*a == *b && points[lo].start == points[lo].end) {
        selectedInterval = HistoryInvestigation::defaultInterval(points[lo].date, range);
        return;
    }
    // Direction does not matter: dragging from point 7 back to point 3 selects from the start of 3
    // to the end of 7.
    selectedInterval = DateInterval{points[lo].start, std::max(points[hi].end, points[lo].start)};
}

std::optional<DateInterval> HistoryViewState::band(const std::vector<HistoryChartModel::Point>& points) const
{
    const auto count = static_cast<long long>(points.size());
    if (dragStartIndex && scrub && *dragStartIndex >= 0 && *scrub >= 0 && *dragStartIndex < count && *scrub < count &&
        *dragStartIndex != *scrub) {
        const auto& a = points[static_cast<std::size_t>(*dragStartIndex)];
        const auto& b = points[static_cast<std::size_t>(*scrub)];
        return DateInterval{std::min(a.start, b.start), std::max(a.end, b.end)};
    }
    return selectedInterval;
}

std::optional<HistoryInvestigation> HistoryViewState::makeInvestigation(const HistoryStore& history) const
{
    if (!selectedInterval)
        return std::nullopt;
    std::vector<HistoryMetric> metrics{metric};
    // With the CPU chosen this gives four series; a metric outside this list gives five.
    for (HistoryMetric other : {HistoryMetric::cpu, HistoryMetric::gpu, HistoryMetric::memPressure, HistoryMetric::cpuTemp}) {
        if (other != metric)
            metrics.push_back(other);
    }
    HistoryInvestigation investigation;
    investigation.interval = *selectedInterval;
    investigation.expectedCadence = expectedCadence(range);
    for (HistoryMetric one : metrics)
        investigation.series.push_back({one, history.readingsInInterval(one, range, *selectedInterval)});
    return investigation;
}

} // namespace kestrevane
