#pragma once
// The rules the Usage History chart draws by: its layout, where values and dates go, the age of a
// point, the summary figures and where the readout stands.
#include "core/Date.h"
#include "core/HistoryMetric.h"
#include "core/TemperatureUnit.h"
#include "history/HistoryInvestigation.h"
#include "history/HistoryRange.h"
#include "history/HistoryReading.h"

#include <QString>

#include <array>
#include <functional>
#include <span>

namespace kestrevane {

struct HistoryChartLayout {
    static constexpr double railW = 150;
    static constexpr double chartW = 502;
    static constexpr double chartH = 180;
    static constexpr double padL = 10;
    static constexpr double padR = 46;
    static constexpr double padT = 12;
    static constexpr double padB = 10;
    static constexpr double plotW = chartW - padL - padR; // 446
    static constexpr double plotH = chartH - padT - padB; // 158
    static constexpr double bottom = padT + plotH;        // 170
    static constexpr long long maxPoints = static_cast<long long>(plotW / 3); // 148
};

// y of a value on the chart: the baseline at or below `lower`, the top line at or above `upper`.
double historyYPosition(double value, double lower, double upper);
// How old a point is: "now", "−59s", "−2m", "−1h", "−1d 1h", "−2d" (a real minus sign).
QString historyAgeText(const Date& now, const Date& end);
// The readout's centre, kept 80 from the card's edges.
double historyReadoutX(double x);

struct HistoryStat {
    QString label;
    QString value;
    friend bool operator==(const HistoryStat&, const HistoryStat&) = default;
};
// The three texts under the chart: the first date, the one halfway and the last. A single closed
// bucket spans its ten minutes or its hour before its date; with no span (no date, or one sample
// of the hour) the placeholders stand instead. `format` is formatHistoryTime or a cache of it.
using HistoryTimeFormat = std::function<QString(const Date& date, bool withDay, bool withSeconds)>;
std::array<QString, 3> historyTimeLabels(std::span<const Date> dates, HistoryRange range,
                                         const HistoryTimeFormat& format = formatHistoryTime);

// Min, Avg, Peak (or Max when some reading has no peak) and Latest; "—" without values.
std::array<HistoryStat, 4> historyStats(std::span<const double> values, std::span<const HistoryReading> readings,
                                        TemperatureUnit unit, HistoryMetric metric);

} // namespace kestrevane
