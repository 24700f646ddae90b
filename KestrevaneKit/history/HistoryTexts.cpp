/*
 * Turns metrics, ranges and row counts into the wording that the window and the CSV show. Each
 * function is a plain lookup without state, and the rail's labels fall back on the full titles
 * where no shorter one is set. Nothing here converts a reading, so a value must already be in the
 * unit that is printed beside it.
 */
#include "history/HistoryTexts.h"

#include <QLocale>

namespace kestrevane::historytexts {

QString title(HistoryMetric metric)
{
    switch (metric) {
    case HistoryMetric::cpu: return QStringLiteral("CPU");
    case HistoryMetric::gpu: return QStringLiteral("GPU");
    case HistoryMetric::memPressure: return QStringLiteral("Memory pressure");
    case HistoryMetric::cpuTemp: return QStringLiteral("CPU temperature");
    case HistoryMetric::download: return QStringLiteral("Download");
    case HistoryMetric::upload: return QStringLiteral("Upload");
    case HistoryMetric::diskRead: return QStringLiteral("Disk read");
    case HistoryMetric::battery: return QStringLiteral("Battery charge");
    case HistoryMetric::codexWeekly: return QStringLiteral("Codex active limit");
    }
    return {};
}

// Only the titles that get a shorter form are listed; GPU, for one, goes to the default and keeps
// its title.
QString railLabel(HistoryMetric metric)
{
    switch (metric) {
    case HistoryMetric::memPressure: return QStringLiteral("Memory");
    case HistoryMetric::cpuTemp: return QStringLiteral("CPU temp");
    case HistoryMetric::battery: return QStringLiteral("Battery");
    case HistoryMetric::codexWeekly: return QStringLiteral("Codex limit");
    default: return title(metric);
    }
}

// The default is a percentage, so a new metric measured in anything else needs its own case here.
// Network rates are in KB/s but disk reads in MB/s.
QString csvUnit(HistoryMetric metric)
{
    switch (metric) {
    case HistoryMetric::cpuTemp: return QStringLiteral("°C");
    case HistoryMetric::download:
    case HistoryMetric::upload: return QStringLiteral("KB/s");
    case HistoryMetric::diskRead: return QStringLiteral("MB/s");
    default: return QStringLiteral("%");
    }
}

QString rangeSubtitle(HistoryRange range)
{
    switch (range) {
    case HistoryRange::h1: return QStringLiteral("Last hour · 1 s samples · live");
    case HistoryRange::h24: return QStringLiteral("Last 24 hours · 10 min samples");
    case HistoryRange::d7: return QStringLiteral("Last 7 days · 1 h samples");
    }
    return {};
}

QString rangeLabel(HistoryRange range)
{
    switch (range) {
    case HistoryRange::h1: return QStringLiteral("1h");
    case HistoryRange::h24: return QStringLiteral("24h");
    case HistoryRange::d7: return QStringLiteral("7d");
    }
    return {};
}

// Grouping follows the default locale: 1184 reads 1.184 in German.
QString moreRows(long long count)
{
    return QStringLiteral("…and ") + QLocale().toString(count) + QStringLiteral(" more rows in the exported file");
}

} // namespace kestrevane::historytexts
