/*
 * Turns the ticks of a MetricStore into three histories per metric: a ring of single samples,
 * ten-minute buckets and one-hour buckets. record appends each sample to the ring and adds it to
 * two accumulators, which flushAccumulator later turns into bucket entries. Interruptions are
 * remembered in pending sets until the next sample or bucket takes them over as its break flag.
 * Only finished buckets reach the writer, so closeCleanly must flush the accumulators before the
 * last save.
 */
#include "history/HistoryStore.h"

#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "history/HistoryFileWriter.h"

#include <QPointer>

#include <cmath>
#include <iterator>

namespace kestrevane {

namespace {

// The enumerator's number is the array slot, so each metric's value must stay below the size of
// the state's arrays.
std::size_t index(HistoryMetric metric) { return static_cast<std::size_t>(metric); }

} // namespace

HistoryLocations HistoryLocations::forPaths(const PersistencePaths& paths)
{
    return HistoryLocations{paths.currentFolder() + QStringLiteral("/history.json"),
                            paths.baseFolder + QStringLiteral("/Brenso/history.json")};
}

// A null clock falls back to the system clock. writer_ reads locations_, so locations_ must be
// declared before it in the class.
HistoryStore::HistoryStore(HistoryLocations locations, std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent),
      locations_(std::move(locations)),
      clock_(clock ? std::move(clock) : Clock::system()),
      writer_(std::make_shared<HistoryFileWriter>(locations_.file))
{
    state_.latestSampleAt = clock_->now();
    for (HistoryMetric metric : allHistoryMetrics()) {
        state_.ring1h[index(metric)] = RingBuffer<double>(HistoryState::ringCapacity);
        state_.breaks1h[index(metric)] = RingBuffer<bool>(HistoryState::ringCapacity);
        state_.times1h[index(metric)] = RingBuffer<Date>(HistoryState::ringCapacity);
    }
    load();
    // Quitting, or the end of the desktop session, closes the buckets once and saves.
    writer_->setFinalSave([self = QPointer<HistoryStore>(this)] {
        // The pointer is null once the store is gone. The flag is set when closeCleanly has run
        // with no tick since, which makes a second close unnecessary.
        if (self && !self->closedSinceRecord_)
            self->closeCleanly();
    });
}

HistoryStore::~HistoryStore()
{
    // The writer is shared and can outlive the store, so it must let go of the callback. The
    // destructor itself closes no bucket.
    writer_->setFinalSave({});
}

// An empty result means the metric has no usable reading now, which record treats as an
// interruption if the metric was sampled before.
std::optional<double> HistoryStore::value(HistoryMetric metric, const MetricStore& store)
{
    switch (metric) {
    case HistoryMetric::cpu:
        return store.cpu().usageAvailable ? std::optional<double>(store.cpu().total) : std::nullopt;
    case HistoryMetric::gpu:
        return store.gpu().utilAvailable ? std::optional<double>(store.gpu().util) : std::nullopt;
    case HistoryMetric::memPressure:
        return store.mem().pressureAvailable ? std::optional<double>(store.mem().pressurePct) : std::nullopt;
    case HistoryMetric::cpuTemp:
        return store.sensors().cpuTempAvailable ? std::optional<double>(store.sensors().cpuTempC) : std::nullopt;
    case HistoryMetric::download:
        return store.net().rateValid ? std::optional<double>(store.net().downKBs) : std::nullopt;
    case HistoryMetric::upload:
        return store.net().rateValid ? std::optional<double>(store.net().upKBs) : std::nullopt;
    case HistoryMetric::diskRead:
        return store.disk().ioAvailable ? std::optional<double>(store.disk().readMBs) : std::nullopt;
    case HistoryMetric::battery:
        return store.battery().present ? std::optional<double>(store.battery().chargePct) : std::nullopt;
    case HistoryMetric::codexWeekly: {
        const CodexSnapshot& codex = store.codex();
        if (!codex.usageAvailable || codex.stale)
            return std::nullopt;
        // The reset time comes from the same limit as the percentage returned below: the weekly
        // one if there is one, otherwise the session's.
        const std::optional<Date>& resetAt = codex.hasWeeklyLimit ? codex.weeklyResetAt : codex.sessionResetAt;
        if (resetAt && *resetAt <= store.now())
            return std::nullopt; // the window has already reset
        return codex.hasWeeklyLimit ? codex.weeklyPct : codex.sessionPct;
    }
    }
    return std::nullopt;
}

// Estimates when the time covered by a sample began, so that a new period starts before its first
// sample. With a previous tick at 10, a tick at 12 gives 10, while one at 20 is too far away and
// gives 19. A repeated or earlier time also gives one second before now.
Date HistoryStore::sampleIntervalStart(const Date& now, const std::optional<Date>& previous)
{
    if (previous) {
        const double step = now.secondsSince(*previous);
        if (step > 0 && step <= 5)
            return *previous;
    }
    return now.adding(-1);
}

void HistoryStore::flushAccumulator(HistoryMetric metric, bool day, const Date& stamp)
{
    auto& accumulators = day ? state_.acc24 : state_.acc7;
    const auto found = accumulators.find(metric);
    // A period without samples adds no entry, and flushing twice in a row is harmless.
    if (found == accumulators.end() || found->second.count < 1)
        return;
    const HistoryAccumulator accumulator = found->second;
    HistorySeries& series = day ? state_.day : state_.week;
    std::vector<double>& averages = series.averages[metric];
    std::vector<std::optional<double>>& peaks = series.peaks[metric];
    std::vector<bool>& breaks = series.breaks[metric];
    std::vector<Date>& times = series.times[metric];
    // The four arrays grow together, because one index must mean the same bucket in each.
    averages.push_back(accumulator.sum / accumulator.count);
    peaks.push_back(accumulator.peak);
    breaks.push_back(accumulator.discontinuityBefore);
    times.push_back(stamp);

    const double maxAge = day ? HistoryState::dayAge : HistoryState::weekAge;
    const std::size_t maxEntries = day ? HistoryState::dayEntries : HistoryState::weekEntries;
    const Date cutoff = stamp.adding(-maxAge);
    std::size_t old = 0;
    while (old < times.size() && times[old] < cutoff)
        ++old;
    const std::size_t over = times.size() > maxEntries ? times.size() - maxEntries : 0;
    // Both counts start at the oldest entry, so the larger covers the other: two expired entries
    // and one over the limit drop two, not three.
    const auto drop = static_cast<std::ptrdiff_t>(std::max(old, over));
    if (drop > 0) {
        // Clamped because erasing past the end is undefined if an array is shorter than times.
        averages.erase(averages.begin(), averages.begin() + std::min<std::ptrdiff_t>(drop, std::ssize(averages)));
        peaks.erase(peaks.begin(), peaks.begin() + std::min<std::ptrdiff_t>(drop, std::ssize(peaks)));
        breaks.erase(breaks.begin(), breaks.begin() + std::min<std::ptrdiff_t>(drop, std::ssize(breaks)));
        times.erase(times.begin(), times.begin() + drop);
    }
    // Starting afresh lets the next sample open a new bucket and claim a pending break.
    found->second = HistoryAccumulator{};
}

void HistoryStore::flushAll(bool day, const Date& stamp)
{
    for (HistoryMetric metric : allHistoryMetrics())
        flushAccumulator(metric, day, stamp);
}

// Marks a break where the stored buckets end too long before the first tick. A last stamp 15
// minutes old breaks the ten-minute series (900 > 600) but not the hourly one. It must run before
// the metric loop in record, which consumes the pending sets.
void HistoryStore::checkRestartGap(const Date& now)
{
    if (!state_.restartGapCheckPending)
        return;
    state_.restartGapCheckPending = false;
    const auto check = [&now](const HistorySeries& series, double limit, std::set<HistoryMetric>& pending) {
        for (HistoryMetric metric : allHistoryMetrics()) {
            const auto values = series.averages.find(metric);
            if (values == series.averages.end() || values->second.empty())
                continue;
            const auto times = series.times.find(metric);
            // Averages without any time have an unknown age and count as a gap.
            if (times == series.times.end() || times->second.empty() ||
                now.secondsSince(times->second.back()) > limit)
                pending.insert(metric);
        }
    };
    check(state_.day, 600, state_.pending24hBreak);
    check(state_.week, 3600, state_.pending7dBreak);
}

void HistoryStore::record(const MetricStore& store)
{
    const Date now = store.now();
    closedSinceRecord_ = false;
    // 1. A pause: more than 5 s since the last tick, or the clock went back.
    if (state_.lastRecordAt &&
        (now.secondsSince(*state_.lastRecordAt) > 5 || now < *state_.lastRecordAt)) {
        // The open buckets are stamped with the last tick before the pause, so they end where
        // their data ended.
        const Date last = *state_.lastRecordAt;
        flushAll(true, last);
        flushAll(false, last);
        for (HistoryMetric metric : allHistoryMetrics()) {
            state_.pending24hBreak.insert(metric);
            state_.pending7dBreak.insert(metric);
            state_.pending1hBreak.insert(metric);
        }
        // Without this the pause would count towards the period, and a long one would close the
        // new bucket on its first sample.
        state_.bucket24Start.reset();
        state_.bucket7Start.reset();
        save(false);
    }
    // 2–3. The tick's time and the periods.
    const std::optional<Date> previous = state_.lastRecordAt;
    state_.latestSampleAt = now;
    state_.lastRecordAt = now;
    const Date start = sampleIntervalStart(now, previous);
    if (!state_.bucket24Start)
        state_.bucket24Start = start;
    if (!state_.bucket7Start)
        state_.bucket7Start = start;
    // 4. Once after a clean restart.
    checkRestartGap(now);

    // 5. Every metric.
    for (HistoryMetric metric : allHistoryMetrics()) {
        std::optional<Date> stamp;
        if (metric == HistoryMetric::cpuTemp)
            stamp = store.sensors().readingAt;
        if (stamp) {
            const auto last = state_.lastSourceStamp.find(metric);
            // Skipping a repeated reading keeps it from being averaged several times. It also
            // bypasses the branch for lost readings, so waiting for the next one is not a gap.
            if (last != state_.lastSourceStamp.end() && last->second == *stamp)
                continue; // no new reading this tick
        }
        const std::optional<double> reading = value(metric, store);
        const auto lastSample = state_.lastMetricSampleAt.find(metric);
        if (reading && std::isfinite(*reading)) {
            if (stamp)
                state_.lastSourceStamp[metric] = *stamp;
            // A reading with its own source time may come up to 6 s after the last one, others 2.5
            // s. A step of 3 s is thus a gap for CPU load but not for a stamped temperature.
            const double threshold = stamp ? 6.0 : 2.5;
            bool gap = false;
            // erase reports whether the flag was there and clears it in one step, so a single
            // sample carries the break.
            if (state_.pending1hBreak.erase(metric) > 0)
                gap = true;
            else if (lastSample != state_.lastMetricSampleAt.end())
                gap = now.secondsSince(lastSample->second) > threshold;
            const std::size_t i = index(metric);
            // The three rings are appended together to stay aligned by index.
            state_.ring1h[i].append(*reading);
            state_.times1h[i].append(now);
            state_.breaks1h[i].append(gap);
            HistoryAccumulator& acc24 = state_.acc24[metric];
            // Only a bucket's first sample may take the pending break, since the flag describes
            // what lies before the bucket.
            if (acc24.count == 0)
                acc24.discontinuityBefore = state_.pending24hBreak.erase(metric) > 0;
            HistoryAccumulator& acc7 = state_.acc7[metric];
            if (acc7.count == 0)
                acc7.discontinuityBefore = state_.pending7dBreak.erase(metric) > 0;
            acc24.add(*reading);
            acc7.add(*reading);
            state_.lastMetricSampleAt[metric] = now;
        } else if (lastSample != state_.lastMetricSampleAt.end()) {
            // The reading was lost, so the buckets end at the last good sample. Further ticks
            // without a reading change nothing: the accumulators are empty and the sets already
            // hold the metric.
            const Date last = lastSample->second;
            flushAccumulator(metric, true, last);
            flushAccumulator(metric, false, last);
            state_.pending24hBreak.insert(metric);
            state_.pending7dBreak.insert(metric);
            state_.pending1hBreak.insert(metric);
        }
    }

    // 6–8. Period closes, and one save for them.
    bool closed = false;
    // Checked after the loop, so this tick's samples belong to the closing bucket. The next period
    // starts at now, so a late tick lengthens one bucket without shortening the next.
    if (now.secondsSince(*state_.bucket24Start) >= 600) {
        flushAll(true, now);
        state_.bucket24Start = now;
        closed = true;
    }
    if (now.secondsSince(*state_.bucket7Start) >= 3600) {
        flushAll(false, now);
        state_.bucket7Start = now;
        closed = true;
    }
    if (closed)
        save(false);
    emit changed();
}

void HistoryStore::closeCleanly()
{
    // Flushing must precede the save, which does not include the accumulators.
    flushAll(true, state_.latestSampleAt);
    flushAll(false, state_.latestSampleAt);
    state_.bucket24Start.reset();
    state_.bucket7Start.reset();
    save(true);
    // Stays set until the next record call, which clears it because there may then be new samples
    // to close.
    closedSinceRecord_ = true;
    emit changed();
}

void HistoryStore::save(bool closedCleanly)
{
    // The writer gets copies of both series. Saves made while recording pass false, so the flag is
    // true only if closeCleanly made the latest save.
    writer_->save(HistoryPersisted{state_.day, state_.week, closedCleanly});
}

} // namespace kestrevane
