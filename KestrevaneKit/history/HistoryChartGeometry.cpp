/*
 * Turns values, dates and readings into the chart's positions and texts. The functions keep no
 * state: each result depends on the arguments, the layout constants and the shared texts and
 * formatters.
 */
#include "history/HistoryChartGeometry.h"

#include "core/Formatters.h"
#include "history/HistoryInvestigation.h"
#include "history/HistoryTexts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrevane {

double historyYPosition(double value, double lower, double upper)
{
    // An empty range or a non-finite value keeps 0 and lands on the baseline, which also avoids
    // dividing by zero. With a range of 0 to 100, 25 gives 170 - 0.25 * 158 = 130.5.
    double fy = 0;
    if (upper - lower > 0 && std::isfinite(value))
        fy = std::clamp((value - lower) / (upper - lower), 0.0, 1.0);
    return HistoryChartLayout::bottom - fy * HistoryChartLayout::plotH;
}

QString historyAgeText(const Date& now, const Date& end)
{
    const QString minus = QStringLiteral("\u2212");
    // A date later than `now` counts as age 0 and reads as "now".
    const double s = std::round(std::max(0.0, now.secondsSince(end)));
    if (s < 2)
        return historytexts::now();
    if (s <= 59)
        return minus + QString::number(static_cast<long long>(s)) + QLatin1Char('s');
    const double m = std::round(s / 60);
    if (m <= 59)
        return minus + QString::number(static_cast<long long>(m)) + QLatin1Char('m');
    // Hours are rounded from the seconds, not from the rounded minutes: 5370 s is 1.49 h and gives
    // 1, where its 90 minutes would give 2.
    const auto h = static_cast<long long>(std::round(s / 3600));
    if (h <= 23)
        return minus + QString::number(h) + QLatin1Char('h');
    const long long d = h / 24;
    const long long r = h % 24;
    if (r > 0)
        return minus + QString::number(d) + QStringLiteral("d ") + QString::number(r) + QLatin1Char('h');
    return minus + QString::number(d) + QLatin1Char('d');
}

double historyReadoutX(double x) { return std::clamp(x, 80.0, HistoryChartLayout::chartW - 80); }

std::array<QString, 3> historyTimeLabels(std::span<const Date> dates, HistoryRange range,
                                         const HistoryTimeFormat& format)
{
    const bool hour = range == HistoryRange::h1;
    if (dates.empty() || (hour && dates.front() == dates.back()))
        return {historytexts::earlierSamples(), historytexts::recordedHistory(), historytexts::latestSample()};
    Date first = dates.front();
    const Date last = dates.back();
    // The hour range has already returned for equal dates, so this applies to closed buckets;
    // moving `first` before `middle` is computed puts the middle label inside the bucket.
    if (first == last)
        first = last.adding(-expectedCadence(range));
    const Date middle = first.adding(last.secondsSince(first) / 2);
    return {format(first, !hour, hour), format(middle, !hour, hour), format(last, !hour, hour)};
}

std::array<HistoryStat, 4> historyStats(std::span<const double> values, std::span<const HistoryReading> readings,
                                        TemperatureUnit unit, HistoryMetric metric)
{
    // The label and the figure below depend on the same optional, so the Max label goes with the
    // largest of `values`; the label is chosen even when there are no values.
    const std::optional<double> peak = HistoryInvestigation::peak(readings);
    const QString peakLabel = peak ? historytexts::statPeak() : historytexts::statMax();
    if (values.empty()) {
        const QString none = historytexts::missingValue();
        return {HistoryStat{historytexts::statMin(), none}, HistoryStat{historytexts::statAvg(), none},
                HistoryStat{peakLabel, none}, HistoryStat{historytexts::statLatest(), none}};
    }
    const auto format = [unit, metric](double value) { return formatHistoryValue(unit, metric, value); };
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    const double top = peak ? *peak : *std::max_element(values.begin(), values.end());
    return {HistoryStat{historytexts::statMin(), format(*std::min_element(values.begin(), values.end()))},
            HistoryStat{historytexts::statAvg(), format(sum / static_cast<double>(values.size()))},
            HistoryStat{peakLabel, format(top)}, HistoryStat{historytexts::statLatest(), format(values.back())}};
}

} // namespace kestrevane
