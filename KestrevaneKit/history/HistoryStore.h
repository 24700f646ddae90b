#pragma once
// The usage history: one-second rings of the last hour, ten-minute buckets of a day and one-hour
// buckets of a week for the nine metrics, with their peaks, break flags and times, and what the
// recorder keeps between ticks. The sampling loop owns it and records every tick (main thread);
// history.json keeps the buckets across restarts, written by a background writer.
#include "core/Clock.h"
#include "core/Date.h"
#include "core/HistoryMetric.h"
#include "core/RingBuffer.h"
#include "core/UsageHistorySink.h"
#include "history/HistoryAccumulator.h"
#include "history/HistoryRange.h"
#include "history/HistoryReading.h"
#include "history/HistorySeries.h"

#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kestrevane {

class HistoryFileWriter;
class MetricStore;
struct PersistencePaths;

// Where the history lives: history.json beside state.json, and the earlier product's file.
struct HistoryLocations {
    QString file;
    std::optional<QString> legacyFile;

    static HistoryLocations forPaths(const PersistencePaths& paths);
};

// Everything the store holds (the rings are the only per-metric arrays every metric always has).
struct HistoryState {
    static constexpr int ringCapacity = 3600;
    static constexpr std::size_t dayEntries = 576;
    static constexpr std::size_t weekEntries = 672;
    static constexpr double dayAge = 86400;
    static constexpr double weekAge = 604800;

    std::array<RingBuffer<double>, historyMetricCount> ring1h;
    std::array<RingBuffer<bool>, historyMetricCount> breaks1h;
    std::array<RingBuffer<Date>, historyMetricCount> times1h;
    HistorySeries day;  // buf24h, peaks24h, breaks24h, times24h
    HistorySeries week; // buf7d, peaks7d, breaks7d, times7d
    Date latestSampleAt;
    std::optional<Date> lastRecordAt;
    std::map<HistoryMetric, Date> lastMetricSampleAt;
    std::set<HistoryMetric> pending24hBreak;
    std::set<HistoryMetric> pending7dBreak;
    std::set<HistoryMetric> pending1hBreak;
    std::map<HistoryMetric, HistoryAccumulator> acc24;
    std::map<HistoryMetric, HistoryAccumulator> acc7;
    std::optional<Date> bucket24Start;
    std::optional<Date> bucket7Start;
    bool restartGapCheckPending = false;
    std::map<HistoryMetric, Date> lastSourceStamp;
};

class HistoryStore : public QObject, public UsageHistorySink {
    Q_OBJECT
public:
    // Builds the store and loads history.json (or imports the legacy file once) before returning.
    HistoryStore(HistoryLocations locations, std::shared_ptr<const Clock> clock = Clock::system(),
                 QObject* parent = nullptr);
    ~HistoryStore() override;

    // The metric's current reading, or none while it is unavailable.
    static std::optional<double> value(HistoryMetric metric, const MetricStore& store);

    // --- the recorder
    void record(const MetricStore& store) override;
    void closeCleanly() override;
    // Where the interval of the current tick began: the previous tick when it was 0…5 s ago,
    // otherwise one second before now.
    static Date sampleIntervalStart(const Date& now, const std::optional<Date>& previous);

    // --- the readers (all oldest first; a metric without data gives nothing)
    std::vector<double> values(HistoryMetric metric, HistoryRange range) const;
    std::vector<Date> dates(HistoryMetric metric, HistoryRange range) const;
    std::vector<double> series(HistoryMetric metric, HistoryRange range) const;
    std::vector<Date> seriesDates(HistoryMetric metric, HistoryRange range) const;
    std::vector<HistoryReading> readings(HistoryMetric metric, HistoryRange range) const;
    std::vector<HistoryReading> readingsInInterval(HistoryMetric metric, HistoryRange range,
                                                   const DateInterval& interval) const;

    // --- the file
    // Queues a write of the buckets as they are now.
    void save(bool closedCleanly);
    const HistoryLocations& locations() const { return locations_; }
    // The writer that quitting waits for (its final save is the clean close).
    std::shared_ptr<HistoryFileWriter> writer() const { return writer_; }

    const HistoryState& state() const { return state_; }

signals:
    // The history changed (a tick was recorded, buckets closed).
    void changed();

private:
    void load();
    // Copies the file aside under the set-aside name for `reason` ("unreadable", "out-of-range").
    void preserveUnreadableFile(const QString& file, const QByteArray& bytes, bool isCurrent, const QString& reason);
    void setAsideOversized(const QString& file);
    QString asidePath(const QString& file, const QString& reason) const;
    void flushAccumulator(HistoryMetric metric, bool day, const Date& stamp);
    void flushAll(bool day, const Date& stamp);
    void checkRestartGap(const Date& now);

    HistoryLocations locations_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<HistoryFileWriter> writer_;
    HistoryState state_;
    bool closedSinceRecord_ = false; // closeCleanly ran and no tick has been recorded since
};

} // namespace kestrevane
