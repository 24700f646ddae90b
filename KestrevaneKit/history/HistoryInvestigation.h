#pragma once
// The readings of several metrics over one selected interval: what the investigation view draws as
// small aligned charts and what the export writes as CSV text or a PNG image.
#include "core/HistoryMetric.h"
#include "history/HistoryRange.h"
#include "history/HistoryReading.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace kestrevane {

struct HistoryInvestigation {
    struct Series {
        HistoryMetric metric = HistoryMetric::cpu;
        std::vector<HistoryReading> readings; // inside the interval, oldest first

        friend bool operator==(const Series&, const Series&) = default;
    };

    DateInterval interval;
    std::vector<Series> series; // in the window's order; the CSV rows follow it
    double expectedCadence = 1; // seconds between entries of the range of the selection

    // The readings split where a break is flagged or the step exceeds `maxGap` seconds.
    static std::vector<std::vector<HistoryReading>> runs(std::span<const HistoryReading> readings, double maxGap);
    // The largest step still drawn as connected: 2.5 × the cadence, at least 2.5 s.
    double maxGap() const;
    // Some series splits into two or more runs.
    bool hasGaps() const;
    // The interval selected around one moment: ±300 s, ±3600 s or ±14400 s.
    static DateInterval defaultInterval(const Date& date, HistoryRange range);
    // The highest peak; none without readings or when any reading has no peak.
    static std::optional<double> peak(std::span<const HistoryReading> readings);
    // Data rows of a full export.
    long long rowCount() const;
    // The CSV text, at most `limit` data rows (all without one). Times in the local zone as
    // ISO 8601 with milliseconds, numbers with six decimals and a point, whatever the locale.
    QString csvText(std::optional<long long> limit) const;
    // A time of the interval in the user's locale and zone: day, short month, hour and minute, and
    // the second for one-second readings.
    QString timeLabel(const Date& date) const;

    friend bool operator==(const HistoryInvestigation&, const HistoryInvestigation&) = default;
};

// A time in the user's locale and zone: hour and minute (AM/PM where the locale uses them), with
// the day and short month and with the second when asked.
QString formatHistoryTime(const Date& date, bool withDay, bool withSeconds);

// "2026-03-14T09:26:53.589+01:00" in the local zone ("Z" at offset zero).
QString iso8601Local(const Date& date);

} // namespace kestrevane
