// The metric store: quiet equal writes, per-property signals, rings and series identities.
#include "EventLoopWait.h"
#include "core/MetricStore.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using testsupport::SignalCounter;

TEST(MetricStore, StartsWithTheDocumentedInitialValues) {
    MetricStore store(Date::fromSecondsSinceReference(500), nullptr);
    EXPECT_EQ(store.now(), Date::fromSecondsSinceReference(500));
    EXPECT_EQ(store.battery().timeRemainingMin, -1);
    EXPECT_TRUE(store.nowPlaying().available);
    EXPECT_DOUBLE_EQ(store.nowPlaying().volume, 0.5);
    EXPECT_EQ(store.sensors().thermalPressure, QStringLiteral("nominal"));
    EXPECT_EQ(store.claude().planLabel, QStringLiteral("LOCAL USAGE"));
    EXPECT_EQ(store.calendar().authorization, CalendarAuthorization::notDetermined);
    EXPECT_EQ(store.batteryDrain(), BatteryDrain{});
    EXPECT_FALSE(store.openPanel().has_value());
    // Rings are not created up front; a key gets one when something is pushed to it.
    EXPECT_TRUE(store.rings().empty());
}

TEST(MetricStore, OnlyRealChangesSignalAndOnlyTheirOwnReaders) {
    MetricStore store;
    SignalCounter cpu(&store, &MetricStore::cpuChanged);
    SignalCounter battery(&store, &MetricStore::batteryChanged);
    SignalCounter calendar(&store, &MetricStore::calendarChanged);

    // Writing back the value just read is an equal write, so it must stay silent.
    CPUSnapshot snapshot = store.cpu();
    store.setCpu(snapshot);
    EXPECT_EQ(cpu.count(), 0);
    snapshot.total = 12.5;
    store.setCpu(snapshot);
    store.setCpu(snapshot);
    // The first write of 12.5 changes the stored total and the second finds it equal, so two
    // writes give one signal.
    EXPECT_EQ(cpu.take(), 1);
    EXPECT_EQ(battery.count(), 0);

    BatterySnapshot charge = store.battery();
    charge.isOnBatteryPower = false; // absent to present is a change
    store.setBattery(charge);
    EXPECT_EQ(battery.take(), 1);

    // Equality has to reach into the event list: the first write adds one default event and
    // signals, the second brings a separate but equal list and stays quiet.
    CalendarSnapshot events;
    events.events.push_back(CalendarSnapshot::Event{});
    store.setCalendar(events);
    store.setCalendar(events);
    EXPECT_EQ(calendar.take(), 1);

    SignalCounter any(&store, &MetricStore::nowChanged);
    store.setOpenPanel(ModuleID::cpu); // plain field: nobody hears it
    store.setHelperSampledAt(Date{});
    EXPECT_EQ(any.count(), 0);
}

TEST(MetricStore, RingsKeepTheLastSixtyOldestFirst) {
    MetricStore store;
    for (int i = 1; i <= 60; ++i) {
        store.push(HistoryKey::cpu, i);
    }
    // Sixty pushes exactly fill the ring and drop nothing. The next one, 61, pushes out the oldest
    // sample, 1, which leaves 2 to 61.
    auto sixty = store.samples(HistoryKey::cpu);
    ASSERT_EQ(sixty.size(), 60u);
    EXPECT_EQ(sixty.front(), 1);
    EXPECT_EQ(sixty.back(), 60);
    store.push(HistoryKey::cpu, 61);
    auto full = store.samples(HistoryKey::cpu);
    ASSERT_EQ(full.size(), 60u);
    EXPECT_EQ(full.front(), 2);
    EXPECT_EQ(full.back(), 61);
    // The newest samples are picked but still returned oldest first. A count of 0 gives nothing, a
    // count beyond the ring's size gives all 60, and a key that was never pushed gives an empty
    // result instead of failing.
    EXPECT_EQ(store.recentSamples(HistoryKey::cpu, 3), (std::vector<double>{59, 60, 61}));
    EXPECT_TRUE(store.recentSamples(HistoryKey::cpu, 0).empty());
    EXPECT_EQ(store.recentSamples(HistoryKey::cpu, 500).size(), 60u);
    EXPECT_TRUE(store.samples(HistoryKey::gpu).empty());
    EXPECT_TRUE(store.recentSamples(HistoryKey::gpu, 5).empty());
}

// A push may name the series it belongs to. If that name differs from the one stored for the key,
// or none is stored yet, the ring is emptied before the value goes in, so samples of two series
// never mix.
TEST(MetricStore, SeriesIdentityRestartsTheRing) {
    MetricStore store;
    SignalCounter rings(&store, &MetricStore::ringsChanged);
    SignalCounter identities(&store, &MetricStore::ringSeriesIdentitiesChanged);

    store.push(HistoryKey::cxWeek, 10, QStringLiteral("weekly"));
    EXPECT_EQ(identities.take(), 1);
    EXPECT_EQ(rings.take(), 2); // the reset and the append
    store.push(HistoryKey::cxWeek, 11, QStringLiteral("weekly"));
    EXPECT_EQ(identities.count(), 0);
    EXPECT_EQ(rings.take(), 1);
    EXPECT_EQ(store.samples(HistoryKey::cxWeek), (std::vector<double>{10, 11}));

    store.push(HistoryKey::cxWeek, 12); // no identity: keeps both
    EXPECT_EQ(store.samples(HistoryKey::cxWeek).size(), 3u);
    EXPECT_EQ(store.ringSeriesIdentities().at(HistoryKey::cxWeek), QStringLiteral("weekly"));

    // The three weekly samples 10, 11 and 12 are dropped, and 40 starts the new series alone.
    store.push(HistoryKey::cxWeek, 40, QStringLiteral("session"));
    EXPECT_EQ(store.samples(HistoryKey::cxWeek), (std::vector<double>{40}));
    EXPECT_EQ(store.ringSeriesIdentities().at(HistoryKey::cxWeek), QStringLiteral("session"));

    rings.take();
    identities.take();
    store.resetSeries(HistoryKey::dn); // signals even without a ring
    EXPECT_EQ(rings.take(), 1);
    EXPECT_EQ(identities.take(), 1);
    // A reset forgets the identity as well as the samples. The unnamed push that follows therefore
    // starts a fresh ring of capacity 60 and leaves no identity entry behind.
    store.resetSeries(HistoryKey::cxWeek);
    store.push(HistoryKey::cxWeek, 5);
    EXPECT_EQ(store.samples(HistoryKey::cxWeek), (std::vector<double>{5}));
    EXPECT_EQ(store.rings().at(HistoryKey::cxWeek).capacity, 60);
    EXPECT_FALSE(store.ringSeriesIdentities().count(HistoryKey::cxWeek));
}

TEST(RingBuffer, CapacityAndChronology) {
    // With a capacity of zero or below, append discards the value and the buffer stays empty.
    RingBuffer<int> none(0);
    none.append(1);
    EXPECT_TRUE(none.empty());
    RingBuffer<int> negative(-2);
    negative.append(1);
    EXPECT_TRUE(negative.empty());

    RingBuffer<int> ring(3);
    for (int i = 1; i <= 5; ++i) {
        ring.append(i);
    }
    // The values 1, 2, 3 fill the slots in order, then 4 overwrites slot 0 and 5 overwrites slot
    // 1. The oldest value, 3, is now in slot 2, and reading from there with a wrap gives 3, 4, 5.
    EXPECT_EQ(ring.storage, (std::vector<int>{4, 5, 3}));
    EXPECT_EQ(ring.oldest, 2);
    EXPECT_EQ(ring.chronological(), (std::vector<int>{3, 4, 5}));
    // Here 6 replaces 3 in the last slot, so the oldest index wraps from 2 to 0.
    ring.append(6);
    EXPECT_EQ(ring.oldest, 0);
    EXPECT_EQ(ring.chronological(), (std::vector<int>{4, 5, 6}));
}
