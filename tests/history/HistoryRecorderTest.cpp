// The recorder over a scripted clock: pauses, gap flags, the ten-minute and one-hour buckets,
// trimming, the restart-gap check and the clean close.
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace historytest;

namespace {

// Drives a history store through scripted ticks and checks the state it builds. Each tick sets
// every metric, moves the metric store's time and records at once, so tests read state() directly;
// only the file is written through the writer, so a test that looks at it waits or flushes first.
// The fixture's members are destroyed in reverse order, so the history store goes before the
// folder it writes to. Tests that imitate a restart flush, reset the store, and then make a second
// one over the same folder.
class Recorder : public ::testing::Test {
protected:
    // The clock given to the store stays at t0 for the whole test; the time a sample gets comes
    // from the metric store's setNow.
    void SetUp() override { history = folder.make(); }
    const HistoryState& s() const { return history->state(); }
    // The metric's enum value is the array index, which is what the literal indexes 0 and 3 in the
    // tests below rely on. The last element belongs to the newest sample.
    std::vector<bool> breaks1h(HistoryMetric metric) const {
        return s().breaks1h[static_cast<std::size_t>(metric)].chronological();
    }
    // Trimming needs hundreds of closed buckets, each closed by a pause that saves at once: on a
    // memory file system those saves' syncs cost nothing.
    Folder folder{memoryBackedFolder()};
    MetricStore store{Date::fromSecondsSinceReference(t0), nullptr};
    std::unique_ptr<HistoryStore> history;
};

} // namespace

TEST_F(Recorder, PausesAreMoreThanFiveSecondsOrTheClockGoingBack) {
    struct Case {
        double step;
        bool pause;
    };
    // The limit is exclusive: a step of exactly 5 s keeps the bucket open, while 5.01 s closes it.
    // A step back by even a millisecond counts as a pause.
    for (const Case& c : {Case{5.0, false}, Case{5.01, true}, Case{-0.001, true}, Case{1, false}}) {
        // A new folder for each case, so that the check for the file at the end cannot find one
        // saved by an earlier case.
        Folder fresh;
        auto one = fresh.make();
        tick(*one, store, t0, 10);
        tick(*one, store, t0 + 1, 20);
        tick(*one, store, t0 + 1 + c.step, 30);
        const auto& st = one->state();
        EXPECT_EQ(st.day.averages.contains(cpu), c.pause) << c.step;
        // 10 and 20 average to 15. The 30 arrives after the pause and belongs to the next bucket,
        // so it must not appear in either average.
        if (c.pause) {
            // The buckets before the pause close stamped with the last tick before it.
            EXPECT_EQ(st.day.averages.at(cpu), std::vector<double>{15});
            EXPECT_EQ(st.day.times.at(cpu).back(), Date{t0 + 1});
            EXPECT_EQ(st.week.averages.at(cpu), std::vector<double>{15});
            EXPECT_TRUE(st.acc24.at(cpu).discontinuityBefore) << "the first bucket after it starts after a gap";
        }
        // The one-second ring flags any step over 2.5 s.
        EXPECT_EQ(st.breaks1h[0].chronological().back(), c.pause || c.step > 2.5) << c.step;
        one->writer()->waitFor(5000);
        EXPECT_EQ(QFile::exists(fresh.file()), c.pause) << "a pause saves at once";
    }
}

TEST_F(Recorder, TenMinuteBucketsCloseAtTheSixHundredthTickAndHoldEverySample) {
    // Ticks 0 to 598 give 300 readings of 10 and 299 of 30, one short of a full bucket.
    for (int i = 0; i < 599; ++i) {
        tick(*history, store, t0 + i, i % 2 == 0 ? 10 : 30);
    }
    EXPECT_FALSE(s().day.averages.contains(cpu));
    tick(*history, store, t0 + 599, 90); // the period started at t0 - 1
    ASSERT_EQ(s().day.averages.at(cpu).size(), 1u);
    // (3000 + 8970 + 90) / 600 = 20.1: the closing tick's own 90 is part of the bucket it closes,
    // unlike the sample after a pause, which starts the next one.
    EXPECT_DOUBLE_EQ(s().day.averages.at(cpu)[0], (300 * 10 + 299 * 30 + 90) / 600.0);
    EXPECT_EQ(s().day.peaks.at(cpu)[0], std::optional<double>(90));
    EXPECT_EQ(s().day.times.at(cpu)[0], Date{t0 + 599});
    EXPECT_EQ(s().day.breaks.at(cpu), std::vector<bool>{false});
    EXPECT_FALSE(s().week.averages.contains(cpu)) << "the hour is still open";
    // The close hands its save to the writer, so the file is certain to be there only after the
    // flush.
    flush(*history);
    EXPECT_TRUE(QFile::exists(folder.file()));
}

TEST_F(Recorder, HourlyBucketsAndOneSaveWhenBothCloseOnOneTick) {
    for (int i = 0; i < 3600; ++i) {
        tick(*history, store, t0 + i, 50);
    }
    // Buckets close at t0 + 599, t0 + 1199 and so on up to t0 + 3599, which makes six; the sixth
    // close falls on the tick that also ends the hour.
    EXPECT_EQ(s().day.averages.at(cpu).size(), 6u);
    EXPECT_EQ(s().week.averages.at(cpu), std::vector<double>{50});
    EXPECT_EQ(s().week.times.at(cpu)[0], Date{t0 + 3599});
    EXPECT_EQ(s().ring1h[0].size(), 3600u);
}

TEST_F(Recorder, AMissingReadingClosesOnlyThatMetricsBucketsWithoutASave) {
    for (int i = 0; i < 10; ++i) {
        tick(*history, store, t0 + i, 40);
    }
    // Written out instead of calling tick, because tick would make the GPU available again just
    // before recording.
    setAll(store, 40);
    store.setGpu(GPUSnapshot{}); // unavailable for one tick
    store.setNow(Date{t0 + 10});
    history->record(store);
    EXPECT_EQ(s().day.averages.at(HistoryMetric::gpu), std::vector<double>{40});
    EXPECT_EQ(s().day.times.at(HistoryMetric::gpu)[0], Date{t0 + 9}) << "stamped with its last sample";
    EXPECT_FALSE(s().day.averages.contains(cpu));
    // The GPU's samples at t0 + 9 and t0 + 11 are only 2 s apart, inside the 2.5 s allowance, so
    // its break flag can come only from the missed reading between them.
    tick(*history, store, t0 + 11, 40);
    EXPECT_TRUE(breaks1h(HistoryMetric::gpu).back());
    EXPECT_FALSE(breaks1h(cpu).back());
    EXPECT_TRUE(s().acc24.at(HistoryMetric::gpu).discontinuityBefore);
    EXPECT_TRUE(s().acc7.at(HistoryMetric::gpu).discontinuityBefore);
    flush(*history);
    // Unlike a pause, a bucket closed by a missing reading waits for a later save, so even after
    // the flush there is no file.
    EXPECT_FALSE(QFile::exists(folder.file()));
}

TEST_F(Recorder, NonFiniteReadingsAreGapsNeverValues) {
    tick(*history, store, t0, 20);
    tick(*history, store, t0 + 1, std::nan(""));
    tick(*history, store, t0 + 2, std::numeric_limits<double>::infinity());
    tick(*history, store, t0 + 3, 60);
    EXPECT_EQ(s().ring1h[0].chronological(), (std::vector<double>{20, 60}));
    // The NaN closes the bucket holding 20, the infinity finds nothing left to close, and 60 opens
    // a new bucket that is still open here.
    EXPECT_EQ(s().day.averages.at(cpu), std::vector<double>{20});
}

TEST_F(Recorder, SourceStampedTemperatureRecordsOnlyNewReadings) {
    const auto withStamp = [this](double at, std::optional<double> stamp) {
        setAll(store, 50);
        SensorsSnapshot sensors = store.sensors();
        // The stamp goes in after setAll, which stores a fresh sensors snapshot and would wipe it.
        sensors.readingAt = stamp ? std::optional<Date>(Date{*stamp}) : std::nullopt;
        store.setSensors(sensors);
        store.setNow(Date{at});
        history->record(store);
    };
    withStamp(t0, t0);
    withStamp(t0 + 1, t0);
    withStamp(t0 + 2, t0);
    withStamp(t0 + 4, t0 + 4); // 4 s: within the 6 s allowance
    withStamp(t0 + 11, t0 + 11); // 7 s: a gap
    // Five ticks carry only three different stamps, t0, t0 + 4 and t0 + 11; the repeats of t0 add
    // no sample.
    EXPECT_EQ(s().ring1h[3].size(), 3u);
    EXPECT_EQ(breaks1h(HistoryMetric::cpuTemp), (std::vector<bool>{false, false, true}));
    // Without a stamp every tick counts, with the 2.5 s allowance.
    withStamp(t0 + 12, std::nullopt);
    // Both unstamped ticks count, which takes the ring from three samples to five.
    withStamp(t0 + 13, std::nullopt);
    EXPECT_EQ(s().ring1h[3].size(), 5u);
}

TEST_F(Recorder, AnExpiredCodexWindowIsMissing) {
    setAll(store, 10);
    CodexSnapshot codex = store.codex();
    codex.weeklyResetAt = Date{t0 - 1};
    store.setCodex(codex);
    store.setNow(Date{t0});
    EXPECT_FALSE(HistoryStore::value(HistoryMetric::codexWeekly, store));
    // With no reset time there is nothing to expire, so the same percentage counts again.
    codex.weeklyResetAt.reset();
    store.setCodex(codex);
    EXPECT_EQ(HistoryStore::value(HistoryMetric::codexWeekly, store), 10);
    NetSnapshot net;
    net.downKBs = 5;
    store.setNet(net);
    EXPECT_FALSE(HistoryStore::value(HistoryMetric::download, store)) << "rates are not valid";
}

TEST_F(Recorder, TrimmingKeepsAtMost576EntriesAndNothingADayOlder) {
    // Short buckets: a pause every third tick closes one.
    double at = t0;
    for (int i = 0; i < 580; ++i) {
        tick(*history, store, at, i);
        at += 6; // every tick is a pause: each closes the one-sample bucket before it
    }
    // 580 ticks close 579 buckets holding 0 to 578; keeping 576 drops the three oldest, so the
    // front is 3. They span less than an hour, so only the count limit acts here. The four lists
    // are parallel and have to be trimmed together, or entries would no longer match by index.
    EXPECT_EQ(s().day.averages.at(cpu).size(), 576u);
    EXPECT_EQ(s().day.times.at(cpu).size(), 576u);
    EXPECT_EQ(s().day.peaks.at(cpu).size(), 576u);
    EXPECT_EQ(s().day.breaks.at(cpu).size(), 576u);
    EXPECT_DOUBLE_EQ(s().day.averages.at(cpu).front(), 3);
    // A jump of a day: the old entries go with the next close.
    tick(*history, store, at + 86400, 1);
    // Ten seconds is again a pause, so this closes the bucket opened after the jump. Its single
    // value 1 is all that remains within a day.
    tick(*history, store, at + 86410, 1);
    EXPECT_EQ(s().day.averages.at(cpu), std::vector<double>{1});
}

TEST_F(Recorder, CloseCleanlyStampsTheLatestSampleAndSavesClean) {
    tick(*history, store, t0, 30);
    tick(*history, store, t0 + 1, 50);
    history->closeCleanly();
    EXPECT_EQ(s().day.averages.at(cpu), std::vector<double>{40});
    EXPECT_EQ(s().day.times.at(cpu)[0], Date{t0 + 1});
    // An empty start means no bucket is open, which is why a second close has nothing to append.
    EXPECT_FALSE(s().bucket24Start);
    history->closeCleanly();
    EXPECT_EQ(s().day.averages.at(cpu).size(), 1u) << "the second close appends nothing";
    flush(*history);
    EXPECT_TRUE(folder.read(folder.file()).contains("\"closedCleanly\":true"));
}

TEST_F(Recorder, TheRestartGapCheckMarksOnlyStaleResolutions) {
    tick(*history, store, t0, 30);
    tick(*history, store, t0 + 1, 30);
    history->closeCleanly();
    // The file has to be complete before the next store reads it from the same folder.
    flush(*history);
    history.reset();
    // 15 minutes later: the ten-minute stamp is old, the hourly one is not.
    auto next = folder.make(t0 + 900);
    EXPECT_TRUE(next->state().restartGapCheckPending);
    EXPECT_TRUE(next->state().pending24hBreak.empty());
    // The last stamp is t0 + 1, so 900 s have passed: more than a ten-minute bucket, less than an
    // hourly one. The check waits for this first tick and marks only the first of the two.
    tick(*next, store, t0 + 901, 30);
    EXPECT_FALSE(next->state().restartGapCheckPending);
    EXPECT_TRUE(next->state().acc24.at(cpu).discontinuityBefore);
    EXPECT_FALSE(next->state().acc7.at(cpu).discontinuityBefore);
    EXPECT_FALSE(next->state().breaks1h[0].chronological().front()) << "the rings start fresh";
}

TEST_F(Recorder, AnUncleanFileMarksEveryMetricWithData) {
    for (int i = 0; i < 4; ++i) {
        tick(*history, store, t0 + i, 30);
    }
    tick(*history, store, t0 + 20, 30); // a pause saves with closedCleanly false
    flush(*history);
    // Dropped without closeCleanly, so the file from the pause stays the last word on how the run
    // ended.
    history.reset();
    auto next = folder.make(t0 + 30);
    EXPECT_FALSE(next->state().restartGapCheckPending);
    EXPECT_EQ(next->state().pending24hBreak.size(), historyMetricCount);
    EXPECT_EQ(next->state().pending7dBreak.size(), historyMetricCount);
}

TEST_F(Recorder, TheFinalSaveOfTerminationClosesOnceAfterTheLoopStopped) {
    tick(*history, store, t0, 30);
    history->writer()->startFinalSave();
    // Checked without waiting: the bucket is already closed when startFinalSave returns, although
    // the call went to the writer and not to the history store.
    EXPECT_EQ(s().day.averages.at(cpu).size(), 1u);
    history->writer()->startFinalSave(); // already closed: nothing more
    flush(*history);
    EXPECT_TRUE(folder.read(folder.file()).contains("\"closedCleanly\":true"));
}
