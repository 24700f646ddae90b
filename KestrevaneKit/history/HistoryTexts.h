#pragma once
// Every text the usage history shows or writes.
#include "core/HistoryMetric.h"
#include "history/HistoryRange.h"

#include <QString>

namespace kestrevane::historytexts {

// The metric's title in the window, the investigation and the CSV ("Memory pressure").
QString title(HistoryMetric metric);
// The shorter label of the window's metric rail ("Memory").
QString railLabel(HistoryMetric metric);
// The unit column of the CSV ("%", "°C", "KB/s", "MB/s").
QString csvUnit(HistoryMetric metric);
// The line under the title: "Last hour · 1 s samples · live", ...
QString rangeSubtitle(HistoryRange range);
// The range control's labels: "1h", "24h", "7d".
QString rangeLabel(HistoryRange range);

inline QString collecting() { return QStringLiteral("Collecting history… (24h and 7-day views fill over time)"); }
// In place of the collecting notice when the computer has nothing that records the metric, worded
// as the panels word it.
inline QString gpuUnavailable() { return QStringLiteral("GPU activity is currently unavailable on this computer."); }
inline QString temperatureUnavailable() { return QStringLiteral("Temperatures aren't available on this computer."); }
inline QString noBattery() { return QStringLiteral("This computer has no built-in battery."); }
inline QString dragHint()
{
    return QStringLiteral("Drag across the chart to select an interval for aligned system investigation.");
}
inline QString earlierSamples() { return QStringLiteral("Earlier samples"); }
inline QString recordedHistory() { return QStringLiteral("Recorded history"); }
inline QString latestSample() { return QStringLiteral("Latest sample"); }
inline QString statMin() { return QStringLiteral("Min"); }
inline QString statAvg() { return QStringLiteral("Avg"); }
inline QString statPeak() { return QStringLiteral("Peak"); }
inline QString statMax() { return QStringLiteral("Max"); }
inline QString statLatest() { return QStringLiteral("Latest"); }
inline QString missingValue() { return QStringLiteral("—"); }
inline QString now() { return QStringLiteral("now"); }
inline QString metricsRail() { return QStringLiteral("Metrics"); }
inline QString rangeControl() { return QStringLiteral("Range"); }

inline QString selectedInterval() { return QStringLiteral("Selected interval"); }
inline QString previewExport() { return QStringLiteral("Preview export"); }
inline QString noAlignedReadings() { return QStringLiteral("No aligned readings are available in this interval."); }
inline QString breaksNote()
{
    return QStringLiteral("Breaks show intervals without samples. Kestrevane cannot determine whether a break was "
                          "caused by sleep, wake, or another interruption.");
}

inline QString exportTitle() { return QStringLiteral("Export selected readings"); }
inline QString cardTitle() { return QStringLiteral("Kestrevane history investigation"); }
inline QString close() { return QStringLiteral("Close"); }
inline QString exportCsv() { return QStringLiteral("Export CSV…"); }
inline QString exportPng() { return QStringLiteral("Export chart PNG…"); }
inline QString cancel() { return QStringLiteral("Cancel"); }
inline QString preparing() { return QStringLiteral("Preparing export…"); }
inline QString choosingLocation() { return QStringLiteral("Choosing a save location…"); }
inline QString writing() { return QStringLiteral("Writing export…"); }
inline QString saved(const QString& name) { return QStringLiteral("Saved ") + name; }
inline QString failed(const QString& reason) { return QStringLiteral("Export failed: ") + reason; }
inline QString renderFailed() { return QStringLiteral("The chart preview could not be rendered as PNG."); }
inline QString csvFileName() { return QStringLiteral("Kestrevane-history.csv"); }
inline QString pngFileName() { return QStringLiteral("Kestrevane-history.png"); }
// "…and 1,184 more rows in the exported file", the count in the user's locale.
QString moreRows(long long count);

inline QString csvHeader() { return QStringLiteral("timestamp,metric,average,peak,unit,bucket_seconds"); }

} // namespace kestrevane::historytexts
