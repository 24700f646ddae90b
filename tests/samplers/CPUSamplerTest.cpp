// The processor sampler over recorded trees: priming, the 0.5 s gate, wrap-around, the tick-
// weighted total, the efficiency share, the process cadence and the top-4 selection.
#include "HardwareSamplerSupport.h"
#include "MachineTreeCopy.h"

#include "core/MetricStore.h"
#include "samplers/CPUSampler.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kestrevane;
using samplertest::MachineTreeCopy;

namespace {

// A /proc/stat with the given (user, system, idle, nice) per CPU.
QByteArray statText(const std::vector<std::array<std::uint64_t, 4>>& cpus) {
    QByteArray text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        const auto& c = cpus[i];
        text += QStringLiteral("cpu%1 %2 %3 %4 %5 0 0 0 0 0 0\n").arg(i).arg(c[0]).arg(c[3]).arg(c[1]).arg(c[2]).toLatin1();
    }
    return text + "btime 1700000000\n";
}

std::vector<std::array<std::uint64_t, 4>> uniform(int n, std::uint64_t user, std::uint64_t idle) {
    return std::vector<std::array<std::uint64_t, 4>>(static_cast<std::size_t>(n), {user, 0, idle, 0});
}

// Ticks at monotonic time `t` (on the store, and on the listing's clock when given) and lets a
// process listing the tick started finish.
void tickAt(CPUSampler& sampler, MetricStore& store, double t, testsupport::ManualClock* clock = nullptr) {
    store.setMonotonicNow(t);
    if (clock) clock->monotonic = t;
    sampler.sample(store);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.processListingRunning(); }));
}

} // namespace

TEST(CPUSampler, UsageIsTickWeightedWrapsModulo32BitsAndNeverGoesNegative) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> before, after;
        double total;
        std::vector<double> perCore;
    };
    const Case cases[] = {
        // CPU0: 100 busy of 100; CPU1: 0 busy of 300. Mean of cores would be 50; ticks give 25.
        {"weighted", {0, 0, 0, 0, 0, 0, 0, 0}, {60, 30, 0, 10, 0, 0, 300, 0}, 25.0, {100.0, 0.0}},
        {"wrapped", {0xFFFFFFF0u, 0, 0xFFFFFFF0u, 0}, {0x10u, 0, 0x10u, 0}, 50.0, {50.0}},
        {"stepped back", {100, 0, 1000, 0}, {90, 0, 1100, 0}, 0.0, {0.0}},
        {"no ticks", {5, 5, 5, 5}, {5, 5, 5, 5}, 0.0, {0.0}},
    };
    for (const Case& c : cases) {
        const auto usage = CPUSampler::usageBetween(c.before, c.after);
        EXPECT_DOUBLE_EQ(usage.total, c.total) << c.what;
        EXPECT_EQ(usage.perCore, c.perCore) << c.what;
    }
}

TEST(CPUSampler, EfficiencyShareCountsEfficiencyCoresOverAllCores) {
    using K = CPUCoreKind;
    const std::vector<K> hybrid{K::performance, K::performance, K::performance, K::performance,
                                K::efficiency,  K::efficiency,  K::efficiency,  K::efficiency};
    const std::vector<double> load{30, 30, 30, 30, 50, 50, 50, 50};
    EXPECT_DOUBLE_EQ(CPUSampler::efficiencyShare(load, hybrid, 40), 25.0);     // 200 / 8
    EXPECT_DOUBLE_EQ(CPUSampler::efficiencyShare(load, hybrid, 20), 20.0);     // capped at the total
    EXPECT_DOUBLE_EQ(CPUSampler::efficiencyShare(load, std::vector<K>(8, K::unknown), 40), 0.0);
    EXPECT_DOUBLE_EQ(CPUSampler::efficiencyShare(load, std::vector<K>(4, K::efficiency), 40), 0.0); // misaligned
    EXPECT_DOUBLE_EQ(CPUSampler::efficiencyShare({}, {}, 40), 0.0);
}

TEST(CPUSampler, PrimesThenReadsAndGatesReadingsCloserThanHalfASecond) {
    MachineTreeCopy tree("linux-hybrid8");
    CPUSampler sampler(tree.root());
    MetricStore store(Date::fromUnix(1700000000 + 3600), nullptr);

    tree.write("proc/stat", statText(uniform(8, 1000, 9000)));
    tickAt(sampler, store, 100.0);
    CPUSnapshot s = store.cpu();
    EXPECT_FALSE(s.usageAvailable);
    EXPECT_TRUE(s.priming);
    EXPECT_EQ(s.perCore, std::vector<double>(8, 0.0));
    EXPECT_EQ(s.pCores, 4);
    EXPECT_EQ(s.eCores, 4);
    EXPECT_EQ(s.coreKinds[0], CPUCoreKind::performance);
    EXPECT_EQ(s.coreKinds[7], CPUCoreKind::efficiency);
    EXPECT_EQ(s.chip, QStringLiteral("13th Gen Intel(R) Core(TM) i5-1335U"));
    EXPECT_EQ(s.coreDesc, QStringLiteral("8-core"));
    EXPECT_EQ(s.load, (std::array<double, 3>{2.5, 1.75, 1.25}));
    EXPECT_DOUBLE_EQ(s.uptimeSeconds, 3600.0);
    EXPECT_TRUE(store.samples(HistoryKey::cpu).empty());

    // P cores 10 % busy, E cores 50 % busy over the next second.
    std::vector<std::array<std::uint64_t, 4>> next;
    for (int i = 0; i < 8; ++i) next.push_back(i < 4 ? std::array<std::uint64_t, 4>{1010, 0, 9090, 0}
                                                     : std::array<std::uint64_t, 4>{1050, 0, 9050, 0});
    tree.write("proc/stat", statText(next));
    tickAt(sampler, store, 101.0);
    s = store.cpu();
    ASSERT_TRUE(s.usageAvailable);
    EXPECT_FALSE(s.priming);
    EXPECT_DOUBLE_EQ(s.total, 30.0);
    EXPECT_DOUBLE_EQ(s.perCore[0], 10.0);
    EXPECT_DOUBLE_EQ(s.perCore[7], 50.0);
    EXPECT_DOUBLE_EQ(s.efficiencyShare, 25.0);
    EXPECT_EQ(store.samples(HistoryKey::cpu), std::vector<double>{30.0});
    EXPECT_EQ(store.samples(HistoryKey::cpuEfficiency), std::vector<double>{25.0});

    // 0.3 s later: no reading, not priming, baseline kept.
    tree.write("proc/stat", statText(uniform(8, 1100, 9100)));
    tickAt(sampler, store, 101.3);
    s = store.cpu();
    EXPECT_FALSE(s.usageAvailable);
    EXPECT_FALSE(s.priming);
    EXPECT_EQ(s.perCore, std::vector<double>(8, 0.0));
    EXPECT_EQ(store.samples(HistoryKey::cpu).size(), 1u);

    // The next reading covers the whole interval since the last baseline (t = 101).
    tree.write("proc/stat", statText(uniform(8, 1200, 9200)));
    tickAt(sampler, store, 102.0);
    s = store.cpu();
    ASSERT_TRUE(s.usageAvailable);
    // P: 190 busy of 300; E: 150 busy of 300 -> 340 / 600.
    EXPECT_NEAR(s.total, 340.0 / 600.0 * 100.0, 1e-9);
}

TEST(CPUSampler, MissingOrBrokenSourcesStayNeutral) {
    MachineTreeCopy tree("linux-vm");
    tree.remove("proc/loadavg");
    tree.write("proc/stat", "cpu0 1 2\ngarbage\n");
    CPUSampler sampler(tree.root());
    MetricStore store(Date::fromUnix(1710000000), nullptr);
    tickAt(sampler, store, 1.0);
    tickAt(sampler, store, 2.0);
    const CPUSnapshot s = store.cpu();
    EXPECT_FALSE(s.usageAvailable);
    EXPECT_FALSE(s.priming); // no baseline was ever stored
    EXPECT_EQ(s.perCore, std::vector<double>(2, 0.0));
    EXPECT_EQ(s.load, (std::array<double, 3>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(s.uptimeSeconds, 0.0);
    EXPECT_EQ(s.pCores, 2); // no kinds: every core counts as a performance core
    EXPECT_EQ(s.eCores, 0);
    EXPECT_EQ(s.coreKinds, std::vector<CPUCoreKind>(2, CPUCoreKind::performance));
    EXPECT_EQ(s.processCount, 2);
}

TEST(CPUSampler, CpuCountChangeRestartsTheBaseline) {
    MachineTreeCopy tree("linux-vm");
    CPUSampler sampler(tree.root());
    MetricStore store;
    tree.write("proc/stat", statText(uniform(2, 100, 900)));
    tickAt(sampler, store, 1.0);
    tree.write("proc/stat", statText(uniform(3, 200, 1800)));
    tickAt(sampler, store, 2.0);
    EXPECT_FALSE(store.cpu().usageAvailable);
    tree.write("proc/stat", statText(uniform(3, 300, 2700)));
    tickAt(sampler, store, 3.0);
    EXPECT_TRUE(store.cpu().usageAvailable);
    EXPECT_DOUBLE_EQ(store.cpu().total, 10.0);
}

namespace {

// `nice` below 0 is a process started with "nice -n"; `priority` -100 a real-time one.
void writeProcess(const MachineTreeCopy& tree, int pid, const char* name, std::uint64_t ticks, int threads = 1,
                  int nice = 0, int priority = 20) {
    if (!QFileInfo::exists(tree.root() + QStringLiteral("/proc/%1").arg(pid))) {
        // A new task moves the process table's mark, as the kernel's loadavg shows it.
        tree.write(QStringLiteral("proc/loadavg"), QStringLiteral("0.10 0.05 0.01 1/120 %1\n").arg(pid).toLatin1());
    }
    tree.write(QStringLiteral("proc/%1/stat").arg(pid),
               QStringLiteral("%1 (%2) S 1 1 1 0 -1 0 0 0 0 0 %3 0 0 0 %5 %6 %4 0 100 0 0\n")
                   .arg(pid).arg(QString::fromLatin1(name)).arg(ticks).arg(threads)
                   .arg(priority + (priority == 20 ? nice : 0)).arg(nice).toLatin1());
    tree.write(QStringLiteral("proc/%1/comm").arg(pid), QByteArray(name) + "\n");
}

} // namespace

TEST(CPUSampler, ProcessCadenceEveryFifteenthTickOrEveryThirdWithThePanelOpen) {
    MachineTreeCopy tree("linux-vm");
    CPUSampler sampler(tree.root());
    MetricStore store;
    // Each tick adds a process; the count only moves when the list is read (on a worker, and the
    // listing completes the tick's snapshot when it comes back).
    std::vector<int> enumeratedAt;
    int lastCount = -1;
    auto run = [&](int from, int to, std::optional<ModuleID> panel) {
        for (int tick = from; tick <= to; ++tick) {
            writeProcess(tree, 5000 + tick, "p", 0);
            store.setOpenPanel(panel);
            tickAt(sampler, store, tick);
            if (store.cpu().processCount != lastCount) enumeratedAt.push_back(tick);
            lastCount = store.cpu().processCount;
        }
    };
    run(1, 31, std::nullopt);
    EXPECT_EQ(enumeratedAt, (std::vector<int>{1, 16, 31}));
    enumeratedAt.clear();
    // Opening the panel with more than three ticks to go reads at once, then every third tick.
    run(32, 40, ModuleID::cpu);
    EXPECT_EQ(enumeratedAt, (std::vector<int>{32, 35, 38}));
}

TEST(CPUSampler, TopFourBusiestProcessesRelativeToOneCore) {
    MachineTreeCopy tree("linux-vm");
    tree.remove("proc/1");
    tree.remove("proc/77");
    auto clock = std::make_shared<testsupport::ManualClock>();
    CPUSampler sampler(tree.root(), clock);
    MetricStore store;
    store.setOpenPanel(ModuleID::cpu);
    const double hz = static_cast<double>(platform::ProcessListReader::ticksPerSecond());
    const auto ticks = [&](double seconds) { return static_cast<std::uint64_t>(seconds * hz + 0.5); };
    const char* names[] = {"idle", "tiny", "half", "one", "twin-a", "twin-b", "hog"};
    // "hog" runs at nice -5 and "one" as a real-time process: both count and rank like the others.
    const auto write = [&](int i, std::uint64_t ticks) {
        writeProcess(tree, 100 + i, names[i], ticks, 3, i == 6 ? -5 : 0, i == 3 ? -100 : 20);
    };
    for (int i = 0; i < 7; ++i) write(i, 1000);
    tickAt(sampler, store, 0.0, clock.get()); // first listing: counts, no top list yet
    EXPECT_EQ(store.cpu().processCount, 7);
    EXPECT_EQ(store.cpu().threadCount, 21);
    EXPECT_TRUE(store.cpu().topProcesses.empty());
    EXPECT_TRUE(store.cpu().topProcessesNote.isEmpty());

    // Over 10 s: tiny 0.001 s (0.01 %), half 5 s, one 10 s, twins 2 s each, hog 60 s (> 2 cores).
    write(1, 1000 + ticks(0.001));
    write(2, 1000 + ticks(5));
    write(3, 1000 + ticks(10));
    write(4, 1000 + ticks(2));
    write(5, 1000 + ticks(2));
    write(6, 1000 + ticks(60));
    tickAt(sampler, store, 1.0, clock.get());
    tickAt(sampler, store, 2.0, clock.get());
    tickAt(sampler, store, 10.0, clock.get()); // third tick with the panel open: the second listing
    const auto& top = store.cpu().topProcesses;
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].name, QStringLiteral("hog"));
    EXPECT_DOUBLE_EQ(top[0].value, 200.0); // 600 % capped at 2 logical CPUs x 100
    EXPECT_EQ(top[1].name, QStringLiteral("one"));
    EXPECT_NEAR(top[1].value, 100.0, 1e-9);
    EXPECT_EQ(top[2].name, QStringLiteral("half"));
    EXPECT_EQ(top[3].name, QStringLiteral("twin-a")); // equal percents keep the listing order
    EXPECT_TRUE(top[3].detail.isEmpty());

    // A process whose time went backwards (a reused id) and a vanished one give no percent.
    writeProcess(tree, 106, "hog", 5, 3);
    tree.remove("proc/103/stat");
    tickAt(sampler, store, 11.0, clock.get());
    tickAt(sampler, store, 12.0, clock.get());
    tickAt(sampler, store, 13.0, clock.get());
    EXPECT_TRUE(store.cpu().topProcesses.empty()); // nobody else moved
    EXPECT_EQ(store.cpu().processCount, 7);        // the vanished one's folder still listed
}

TEST(CPUSampler, RefusedProcessesCarryTheNote) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every process";
    MachineTreeCopy tree("linux-vm");
    QFile::setPermissions(tree.root() + QStringLiteral("/proc/77/stat"), QFileDevice::Permissions());
    CPUSampler sampler(tree.root());
    MetricStore store;
    tickAt(sampler, store, 0.0);
    EXPECT_TRUE(store.cpu().threadCountPartial);
    EXPECT_EQ(store.cpu().topProcessesNote,
              QStringLiteral("Your processes only — Linux doesn't let apps measure system processes."));
}

TEST(CPUSampler, TheProcessListingRunsOnAWorkerAndCompletesTheSnapshot) {
    MachineTreeCopy tree("linux-vm");
    CPUSampler sampler(tree.root());
    MetricStore store;
    int changes = 0;
    QObject::connect(&store, &MetricStore::cpuChanged, [&changes] { ++changes; });
    store.setMonotonicNow(1.0);
    sampler.sample(store);
    EXPECT_TRUE(sampler.processListingRunning()); // the tick returned before the listing
    EXPECT_EQ(store.cpu().processCount, 0);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.processListingRunning(); }));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(store.cpu().processCount, 2);
    EXPECT_FALSE(store.cpu().perCore.empty()); // the rest of the tick's reading is kept
}
