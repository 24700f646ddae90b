// Reading one metric over one range: the right resolution, in time order, inside the window.
#include "history/HistoryStore.h"

namespace kestrevane {

namespace {

// Returns a copy, so the caller's vector stays valid when the history changes later. A metric
// without an entry gives an empty vector, and the lookup adds no entry.
template <typename T>
std::vector<T> arrayOf(const std::map<HistoryMetric, std::vector<T>>& map, HistoryMetric metric)
{
    const auto found = map.find(metric);
    return found == map.end() ? std::vector<T>() : found->second;
}

// Every range but h24 gives the week, h1 included, so callers must deal with h1 before they come
// here.
const HistorySeries& seriesFor(const HistoryState& state, HistoryRange range)
{
    return range == HistoryRange::h24 ? state.day : state.week;
}

} // namespace

// The hour comes from the metric's ring, indexed by the enum's number and unrolled into time
// order; the longer ranges give the bucket averages. No window is applied, so old points can still
// be among them.
std::vector<double> HistoryStore::values(HistoryMetric metric, HistoryRange range) const
{
    if (range == HistoryRange::h1)
        return state_.ring1h[static_cast<std::size_t>(metric)].chronological();
    return arrayOf(seriesFor(state_, range).averages, metric);
}

// Takes its source by the same choice as values(), so index i in both belongs to one point.
std::vector<Date> HistoryStore::dates(HistoryMetric metric, HistoryRange range) const
{
    if (range == HistoryRange::h1)
        return state_.times1h[static_cast<std::size_t>(metric)].chronological();
    return arrayOf(seriesFor(state_, range).times, metric);
}

// When values and times differ in number they cannot be paired, and all values come back
// unfiltered. seriesDates() gives nothing in that case, so a caller that pairs the two must
// compare their sizes.
std::vector<double> HistoryStore::series(HistoryMetric metric, HistoryRange range) const
{
    std::vector<double> all = values(metric, range);
    const std::vector<Date> when = dates(metric, range);
    if (all.size() != when.size())
        return all;
    // The window ends at the latest sample, not at the present time, so it stands still while
    // nothing is recorded. The lower edge is included: with a latest sample at 10000 and a window
    // of 3600, a point at 6400 stays and one at 6399 goes.
    const Date from = state_.latestSampleAt.adding(-windowSeconds(range));
    std::vector<double> result;
    result.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (when[i] >= from)
            result.push_back(all[i]);
    }
    return result;
}

std::vector<Date> HistoryStore::seriesDates(HistoryMetric metric, HistoryRange range) const
{
    const std::vector<double> all = values(metric, range);
    std::vector<Date> when = dates(metric, range);
    if (all.size() != when.size())
        return {};
    const Date from = state_.latestSampleAt.adding(-windowSeconds(range));
    std::erase_if(when, [&from](const Date& date) { return date < from; });
    return when;
}

// Joins value, time, peak and break by index. Without matching values and times there is no
// reading at all, while a missing peak is left empty and a missing break counts as none.
std::vector<HistoryReading> HistoryStore::readings(HistoryMetric metric, HistoryRange range) const
{
    const std::vector<double> all = values(metric, range);
    const std::vector<Date> when = dates(metric, range);
    if (all.size() != when.size())
        return {};
    std::vector<std::optional<double>> peaks;
    std::vector<bool> breaks;
    if (range == HistoryRange::h1) {
        // A one-second sample has no separate peak, so its value serves as both.
        peaks.assign(all.begin(), all.end());
        breaks = state_.breaks1h[static_cast<std::size_t>(metric)].chronological();
    } else {
        const HistorySeries& source = seriesFor(state_, range);
        peaks = arrayOf(source.peaks, metric);
        breaks = arrayOf(source.breaks, metric);
    }
    const Date from = state_.latestSampleAt.adding(-windowSeconds(range));
    std::vector<HistoryReading> result;
    result.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Old points are skipped, not erased beforehand, because i must keep pointing at the same
        // place in all four arrays.
        if (when[i] < from)
            continue;
        result.push_back(HistoryReading{when[i], all[i], i < peaks.size() ? peaks[i] : std::nullopt,
                                        i < breaks.size() && breaks[i]});
    }
    return result;
}

// The range's window applies first, so an interval reaching further back gives only the readings
// inside both.
std::vector<HistoryReading> HistoryStore::readingsInInterval(HistoryMetric metric, HistoryRange range,
                                                             const DateInterval& interval) const
{
    std::vector<HistoryReading> result = readings(metric, range);
    std::erase_if(result, [&interval](const HistoryReading& reading) { return !interval.contains(reading.date); });
    return result;
}

} // namespace kestrevane
