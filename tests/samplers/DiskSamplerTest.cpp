// The disk sampler over recorded trees: rates in MB/s (10^6), the 0.5 s gate, counters that go
// down, and the background capacity read with its cadence and volume list.
#include "MachineTreeCopy.h"

#include "core/MetricStore.h"
#include "samplers/DiskSampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

using namespace kestrevane;
using samplertest::MachineTreeCopy;
using samplertest::settleBackgroundWork;

namespace {

QByteArray diskstats(std::uint64_t readOps, std::uint64_t readSectors, std::uint64_t writeOps, std::uint64_t writeSectors) {
    return QStringLiteral(" 254 0 vda %1 0 %2 0 %3 0 %4 0 0 0 0 0 0 0 0 0 0\n   7 0 loop0 9 0 999999 0 9 0 999999 0 0 0 0\n")
        .arg(readOps).arg(readSectors).arg(writeOps).arg(writeSectors).toLatin1();
}

void tickAt(DiskSampler& sampler, MetricStore& store, double t) {
    store.setMonotonicNow(t);
    sampler.sample(store);
}

// Fixed statvfs answers per mount point, counting the calls.
struct FakeSpace {
    std::map<QString, platform::VolumeSpace> answers;
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> failing = std::make_shared<std::atomic<bool>>(false);
    DiskSampler::SpaceReader reader() const {
        auto copy = answers;
        auto counter = calls;
        auto fail = failing;
        return [copy, counter, fail](const QString& mountPoint) -> std::optional<platform::VolumeSpace> {
            ++*counter;
            if (*fail) return std::nullopt;
            const auto it = copy.find(mountPoint);
            if (it == copy.end()) return std::nullopt;
            return it->second;
        };
    }
};

} // namespace

TEST(DiskSampler, RatesGateAndHistory) {
    MachineTreeCopy tree("linux-vm");
    DiskSampler sampler(tree.root(), FakeSpace{}.reader());
    MetricStore store;

    tree.write("proc/diskstats", diskstats(100, 1000, 50, 2000));
    tickAt(sampler, store, 10.0);
    EXPECT_FALSE(store.disk().ioAvailable);

    // 2 s later: 4,000,000 sectors read (2.048e9 bytes), 1,000,000 written, 300 operations.
    tree.write("proc/diskstats", diskstats(300, 4001000, 150, 1002000));
    tickAt(sampler, store, 12.0);
    DiskSnapshot d = store.disk();
    ASSERT_TRUE(d.ioAvailable);
    EXPECT_DOUBLE_EQ(d.readMBs, 4000000.0 * 512 / 1e6 / 2);
    EXPECT_DOUBLE_EQ(d.writeMBs, 1000000.0 * 512 / 1e6 / 2);
    EXPECT_DOUBLE_EQ(d.iops, 150.0);
    EXPECT_EQ(store.samples(HistoryKey::dskR), std::vector<double>{d.readMBs});

    // 0.3 s later: the previous rates again, nothing pushed, baseline kept.
    tree.write("proc/diskstats", diskstats(400, 5001000, 150, 1002000));
    tickAt(sampler, store, 12.3);
    EXPECT_EQ(store.disk().readMBs, d.readMBs);
    EXPECT_TRUE(store.disk().ioAvailable);
    EXPECT_EQ(store.samples(HistoryKey::dskR).size(), 1u);

    // The next rate spans 12.0 -> 13.0.
    tickAt(sampler, store, 13.0);
    EXPECT_DOUBLE_EQ(store.disk().readMBs, 1000000.0 * 512 / 1e6);
    EXPECT_DOUBLE_EQ(store.disk().iops, 100.0);
    EXPECT_EQ(store.samples(HistoryKey::dskW), (std::vector<double>{d.writeMBs, 0.0}));
}

TEST(DiskSampler, StalledClockResetsAndCountersThatDropCountZero) {
    MachineTreeCopy tree("linux-vm");
    DiskSampler sampler(tree.root(), FakeSpace{}.reader());
    MetricStore store;
    tree.write("proc/diskstats", diskstats(100, 1000, 50, 2000));
    tickAt(sampler, store, 5.0);
    tree.write("proc/diskstats", diskstats(200, 3000, 60, 4000));
    tickAt(sampler, store, 5.0); // no time passed: a new baseline, no activity
    EXPECT_FALSE(store.disk().ioAvailable);
    EXPECT_DOUBLE_EQ(store.disk().readMBs, 0.0);

    tree.write("proc/diskstats", diskstats(10, 10, 70, 6000)); // reads went down (a disk left)
    tickAt(sampler, store, 6.0);
    ASSERT_TRUE(store.disk().ioAvailable);
    EXPECT_DOUBLE_EQ(store.disk().readMBs, 0.0);
    EXPECT_DOUBLE_EQ(store.disk().writeMBs, 2000.0 * 512 / 1e6);
    EXPECT_DOUBLE_EQ(store.disk().iops, 10.0);
}

TEST(DiskSampler, MissingCountersShowNoActivityAndKeepTheBaseline) {
    MachineTreeCopy tree("linux-vm");
    DiskSampler sampler(tree.root(), FakeSpace{}.reader());
    MetricStore store;
    tree.write("proc/diskstats", diskstats(0, 0, 0, 0));
    tickAt(sampler, store, 1.0);
    tree.remove("proc/diskstats");
    tickAt(sampler, store, 2.0);
    EXPECT_FALSE(store.disk().ioAvailable);
    tree.write("proc/diskstats", diskstats(0, 3000000, 0, 0));
    tickAt(sampler, store, 4.0);
    ASSERT_TRUE(store.disk().ioAvailable);
    EXPECT_DOUBLE_EQ(store.disk().readMBs, 3000000.0 * 512 / 1e6 / 3); // the whole gap
}

TEST(DiskSampler, CapacityAndVolumesOfTheLaptop) {
    MachineTreeCopy tree("linux-laptop-wifi");
    FakeSpace space;
    space.answers[QStringLiteral("/")] = {500'000'000'000, 200'000'000'000, {}};
    space.answers[QStringLiteral("/boot/efi")] = {500'000'000, 400'000'000, {}};
    space.answers[QStringLiteral("/media/user/USB STICK")] = {32'000'000'000, 16'000'000'000, {}};
    DiskSampler sampler(tree.root(), space.reader());
    MetricStore store;

    tickAt(sampler, store, 1.0); // starts the first read; its result shows in a later tick
    EXPECT_TRUE(store.disk().volumes.empty());
    settleBackgroundWork();
    tickAt(sampler, store, 2.0);
    const DiskSnapshot d = store.disk();
    EXPECT_DOUBLE_EQ(d.totalGB, 500.0);
    EXPECT_DOUBLE_EQ(d.freeGB, 200.0);
    EXPECT_DOUBLE_EQ(d.usedGB, 300.0);
    EXPECT_DOUBLE_EQ(d.usedPct, 60.0);
    EXPECT_EQ(d.volume, QStringLiteral("/")); // no label: named by its mount point
    ASSERT_EQ(d.volumes.size(), 2u);  // /boot/efi is a system volume; the stick's second mount is the same device
    EXPECT_TRUE(d.volumes[0].isStartup);
    EXPECT_TRUE(d.volumes[0].isInternal);
    EXPECT_DOUBLE_EQ(d.volumes[0].availableGB, d.freeGB);
    EXPECT_EQ(d.volumes[1].name, QStringLiteral("USB STICK"));
    EXPECT_FALSE(d.volumes[1].isInternal);
    EXPECT_DOUBLE_EQ(d.volumes[1].totalGB, 32.0);
    EXPECT_DOUBLE_EQ(d.volumes[1].availableGB, 16.0);
    EXPECT_FALSE(d.smartOK.has_value());
}

TEST(DiskSampler, TheRootReserveIsNeitherUsedNorFree) {
    // 167 GB kept back for root: used counts the files only, free what a user may still write,
    // and the share is of those two, as df shows it.
    MachineTreeCopy tree("linux-hybrid8");
    FakeSpace space;
    space.answers[QStringLiteral("/")] = {1'000'000'000'000, 806'500'000'000, 973'500'000'000};
    DiskSampler sampler(tree.root(), space.reader());
    MetricStore store;
    tickAt(sampler, store, 1.0);
    settleBackgroundWork();
    tickAt(sampler, store, 2.0);
    const DiskSnapshot d = store.disk();
    EXPECT_DOUBLE_EQ(d.totalGB, 1000.0);
    EXPECT_DOUBLE_EQ(d.usedGB, 26.5);
    EXPECT_DOUBLE_EQ(d.freeGB, 806.5);
    EXPECT_DOUBLE_EQ(d.usedPct, 26.5 / (26.5 + 806.5) * 100.0);
    ASSERT_FALSE(d.volumes.empty());
    EXPECT_DOUBLE_EQ(d.volumes[0].availableGB, 806.5);
}

TEST(DiskSampler, StartupVolumeNameFromItsLabel) {
    MachineTreeCopy tree("linux-hybrid8");
    FakeSpace space;
    space.answers[QStringLiteral("/")] = {1'000'000'000'000, 250'000'000'000, {}};
    DiskSampler sampler(tree.root(), space.reader());
    MetricStore store;
    tickAt(sampler, store, 1.0);
    settleBackgroundWork();
    tickAt(sampler, store, 2.0);
    EXPECT_EQ(store.disk().volume, QStringLiteral("fedora"));
    ASSERT_EQ(store.disk().volumes.size(), 1u);
    EXPECT_EQ(store.disk().volumes[0].name, QStringLiteral("fedora"));
}

TEST(DiskSampler, CapacityCadenceAndFailedReadsKeepTheLastFigures) {
    MachineTreeCopy tree("linux-vm");
    FakeSpace space;
    space.answers[QStringLiteral("/")] = {100'000'000'000, 40'000'000'000, {}};
    DiskSampler sampler(tree.root(), space.reader());
    MetricStore store;
    auto readsAfter = [&](double t, std::optional<ModuleID> panel) {
        store.setOpenPanel(panel);
        tickAt(sampler, store, t);
        settleBackgroundWork();
        return space.calls->load();
    };
    EXPECT_EQ(readsAfter(0.0, std::nullopt), 1);
    EXPECT_EQ(readsAfter(30.0, std::nullopt), 1);
    EXPECT_EQ(readsAfter(59.9, std::nullopt), 1);
    EXPECT_EQ(readsAfter(60.0, std::nullopt), 2);
    EXPECT_EQ(readsAfter(69.0, ModuleID::dash), 2);   // any of the disk, disk-activity or dashboard panels
    EXPECT_EQ(readsAfter(70.0, ModuleID::dash), 3);   // ... shortens the cadence to 10 s
    EXPECT_EQ(readsAfter(80.0, ModuleID::diskIO), 4);
    EXPECT_EQ(readsAfter(90.0, ModuleID::cpu), 4);

    // A read while one is running is not started.
    store.setOpenPanel(ModuleID::dsk);
    store.setMonotonicNow(200.0);
    sampler.sample(store);
    EXPECT_TRUE(sampler.capacityReadRunning());
    store.setMonotonicNow(300.0);
    sampler.sample(store);
    settleBackgroundWork();
    EXPECT_EQ(space.calls->load(), 5);

    // A failed read keeps the previous figures.
    EXPECT_DOUBLE_EQ(store.disk().totalGB, 100.0);
    *space.failing = true;
    tickAt(sampler, store, 400.0);
    settleBackgroundWork();
    tickAt(sampler, store, 401.0);
    EXPECT_EQ(space.calls->load(), 6);
    EXPECT_DOUBLE_EQ(store.disk().totalGB, 100.0);

    // Before any successful read the figures are zeros.
    DiskSampler neverRead(tree.root(), FakeSpace{}.reader());
    MetricStore fresh;
    tickAt(neverRead, fresh, 0.0);
    settleBackgroundWork();
    tickAt(neverRead, fresh, 1.0);
    EXPECT_DOUBLE_EQ(fresh.disk().totalGB, 0.0);
    EXPECT_TRUE(fresh.disk().volumes.empty());
}

TEST(DiskSampler, ASamplerReleasedDuringItsReadIgnoresTheResult) {
    MachineTreeCopy tree("linux-vm");
    FakeSpace space;
    space.answers[QStringLiteral("/")] = {100'000'000'000, 40'000'000'000, {}};
    MetricStore store;
    {
        DiskSampler sampler(tree.root(), space.reader());
        tickAt(sampler, store, 0.0);
    }
    settleBackgroundWork(); // the queued result finds no sampler and does nothing
    EXPECT_EQ(space.calls->load(), 1);
}
