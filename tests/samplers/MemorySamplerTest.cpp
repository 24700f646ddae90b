// The memory sampler over recorded trees: the figures, pressure and its levels, paging rates and
// the top-applications cadence.
#include "MachineTreeCopy.h"

#include "core/MetricStore.h"
#include "samplers/MemorySampler.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrevane;
using samplertest::MachineTreeCopy;

namespace {

constexpr double MiB = 1.0 / 1024; // in GiB

void tickAt(MemorySampler& sampler, MetricStore& store, double t) {
    store.setMonotonicNow(t);
    sampler.sample(store);
}

// Page-ins are major faults, page-outs reclaim's writes; block I/O (pgpgin/pgpgout) runs far ahead.
QByteArray vmstat(std::uint64_t majfault, std::uint64_t vmscanWrite, std::uint64_t swin, std::uint64_t swout) {
    return QStringLiteral("nr_vmscan_write %2\npgpgin %5\npgpgout %5\npswpin %3\npswpout %4\npgmajfault %1\n")
        .arg(majfault).arg(vmscanWrite).arg(swin).arg(swout).arg(1000 * (majfault + vmscanWrite))
        .toLatin1();
}

} // namespace

TEST(MemorySampler, FiguresOfTheHybridMachine) {
    MachineTreeCopy tree("linux-hybrid8");
    MemorySampler sampler(tree.root());
    MetricStore store;
    tickAt(sampler, store, 1.0);
    const MemSnapshot m = store.mem();
    ASSERT_TRUE(m.pressureAvailable);
    EXPECT_DOUBLE_EQ(m.totalGB, 16.0);
    EXPECT_DOUBLE_EQ(m.freeGB, 4.0);
    EXPECT_DOUBLE_EQ(m.usedGB, 6.0);                        // MemTotal - MemAvailable
    EXPECT_DOUBLE_EQ(m.wiredGB, 256 * MiB);                 // the rest of used memory
    EXPECT_DOUBLE_EQ(m.compressedGB, 0.25);                 // Zswap
    EXPECT_DOUBLE_EQ(m.appGB, 5.5);                         // AnonPages + Shmem
    EXPECT_DOUBLE_EQ(m.cachedGB, (200 + 5 * 1024 - 512 + 300) * MiB); // Buffers + Cached - Shmem + SReclaimable
    EXPECT_DOUBLE_EQ(m.usedPct, 37.5);                      // 1 - MemAvailable / MemTotal
    EXPECT_DOUBLE_EQ(m.pressurePct, 38.0);                  // 100 - 62 % available
    EXPECT_DOUBLE_EQ(m.swapUsedGB, 1.0);
    EXPECT_DOUBLE_EQ(m.swapTotalGB, 4.0);
    EXPECT_EQ(m.pressureLevel, MemoryPressureLevel::warning); // some avg10 = 12.5
    EXPECT_FALSE(m.pageInRate.has_value());                 // one sample only
    EXPECT_EQ(store.samples(HistoryKey::mem), std::vector<double>{38.0});
    EXPECT_EQ(store.samples(HistoryKey::memUsed), std::vector<double>{m.usedGB / 16.0 * 100.0});
}

TEST(MemorySampler, UsedMemoryIsWhatIsNotAvailableAndItsPartsAddUp) {
    // The desktop holds 1 GiB of huge pages and other kernel memory meminfo does not itemise:
    // used is still everything not available, and wired takes what application and compressed
    // memory leave of it.
    struct Case {
        const char* machine;
        double usedGB, wiredGB, appGB, compressedGB;
    };
    const Case cases[] = {
        {"linux-desktop-hugepages", 4.5, 1.75, 2.75, 0},
        {"linux-hybrid8", 6.0, 0.25, 5.5, 0.25},
    };
    for (const Case& c : cases) {
        const auto info = platform::MemInfoReader(testsupport::fixturePath(QString::fromLatin1(c.machine))).read();
        ASSERT_TRUE(info) << c.machine;
        const MemSnapshot m = MemorySampler::figuresFrom(*info);
        EXPECT_DOUBLE_EQ(m.usedGB, c.usedGB) << c.machine;
        EXPECT_DOUBLE_EQ(m.wiredGB, c.wiredGB) << c.machine;
        EXPECT_DOUBLE_EQ(m.appGB, c.appGB) << c.machine;
        EXPECT_DOUBLE_EQ(m.compressedGB, c.compressedGB) << c.machine;
        EXPECT_DOUBLE_EQ(m.wiredGB + m.appGB + m.compressedGB, m.usedGB) << c.machine;
        EXPECT_DOUBLE_EQ(m.usedGB / m.totalGB * 100.0, m.usedPct) << c.machine;
    }

    // Application and compressed memory beyond what is used are trimmed so the parts still add up.
    platform::MemInfo info;
    info.total = 8ull << 30;
    info.available = 6ull << 30;
    info.anonPages = 3ull << 30;
    info.zswap = 1ull << 30;
    const MemSnapshot trimmed = MemorySampler::figuresFrom(info);
    EXPECT_DOUBLE_EQ(trimmed.usedGB, 2.0);
    EXPECT_DOUBLE_EQ(trimmed.compressedGB, 1.0);
    EXPECT_DOUBLE_EQ(trimmed.appGB, 1.0);
    EXPECT_DOUBLE_EQ(trimmed.wiredGB, 0.0);
}

TEST(MemorySampler, FallbackPressureWithoutMemAvailableNeverExceeds49) {
    struct Case { double swapGiB, zswapGiB, pct; };
    const Case cases[] = {{4, 4, 49}, {0, 0.8, 10}, {0, 0, 0}};
    for (const Case& c : cases) {
        platform::MemInfo info;
        info.total = 16ull << 30;
        info.free = 1ull << 30;
        info.swapTotal = 8ull << 30;
        info.swapFree = info.swapTotal.value() - static_cast<std::uint64_t>(c.swapGiB * (1ull << 30));
        info.zswap = static_cast<std::uint64_t>(c.zswapGiB * (1ull << 30));
        EXPECT_NEAR(MemorySampler::figuresFrom(info).pressurePct, c.pct, 1e-6) << c.swapGiB << " " << c.zswapGiB;
    }
    // Without AnonPages the anonymous LRU lists stand in for application memory.
    platform::MemInfo lru;
    lru.total = 8ull << 30;
    lru.activeAnon = 1ull << 30;
    lru.inactiveAnon = 1ull << 29;
    EXPECT_DOUBLE_EQ(MemorySampler::figuresFrom(lru).appGB, 1.5);
}

TEST(MemorySampler, PressureLevelsFromStallInformation) {
    using L = MemoryPressureLevel;
    struct Case { std::optional<platform::MemoryPressure> psi; L level; };
    const Case cases[] = {
        {std::nullopt, L::normal},
        {platform::MemoryPressure{0, 0}, L::normal},
        {platform::MemoryPressure{9.99, 0}, L::normal},
        {platform::MemoryPressure{10, 0}, L::warning},
        {platform::MemoryPressure{60, 10}, L::critical},
    };
    for (const Case& c : cases) EXPECT_EQ(MemorySampler::levelFrom(c.psi), c.level);
}

TEST(MemorySampler, PagingRatesNeedTimeAndRisingCounters) {
    using P = MemorySampler::PagingCounters;
    EXPECT_FALSE(MemorySampler::pagingRates({}, 4096));
    EXPECT_FALSE(MemorySampler::pagingRates({P{1.0, 0, 0, 0, 0}, P{1.1, 10, 10, 10, 10}}, 4096));
    EXPECT_FALSE(MemorySampler::pagingRates({P{1.0, 5, 0, 0, 0}, P{2.0, 10, 10, 10, 10}, P{3.0, 4, 10, 10, 10}}, 4096));
    // Pages times the page size per second.
    EXPECT_EQ(MemorySampler::pagingRates({P{1.0, 0, 0, 0, 0}, P{5.0, 8, 16, 40, 400}}, 4096),
              (MemorySampler::PagingRates{2 * 4096, 4 * 4096, 10 * 4096, 100 * 4096}));
    EXPECT_EQ(MemorySampler::pagingRates({P{1.0, 0, 0, 0, 0}, P{5.0, 8, 16, 40, 400}}, 16384),
              (MemorySampler::PagingRates{2 * 16384, 4 * 16384, 10 * 16384, 100 * 16384}));
}

TEST(MemorySampler, PagingWindowAndUnits) {
    MachineTreeCopy tree("linux-vm");
    MemorySampler sampler(tree.root());
    MetricStore store;
    const double page = static_cast<double>(::sysconf(_SC_PAGESIZE));
    for (int tick = 1; tick <= 7; ++tick) {
        tree.write("proc/vmstat", vmstat(100 * tick, 50 * tick, 2 * tick, 3 * tick));
        tickAt(sampler, store, tick);
    }
    ASSERT_EQ(sampler.paging().size(), 6u);
    EXPECT_DOUBLE_EQ(sampler.paging().front().at, 2.0);
    const MemSnapshot m = store.mem();
    ASSERT_TRUE(m.pageInRate && m.pageOutRate && m.swapInRate && m.swapOutRate);
    EXPECT_DOUBLE_EQ(*m.pageInRate, 100 * page);   // pgmajfault counts pages
    EXPECT_DOUBLE_EQ(*m.pageOutRate, 50 * page);   // nr_vmscan_write counts pages
    EXPECT_DOUBLE_EQ(*m.swapInRate, 2 * page);      // pswpin counts pages
    EXPECT_DOUBLE_EQ(*m.swapOutRate, 3 * page);

    // A counter that went down (the window still spans it) leaves all four rates absent.
    tree.write("proc/vmstat", vmstat(1, 50 * 8, 2 * 8, 3 * 8));
    tickAt(sampler, store, 8);
    EXPECT_FALSE(store.mem().pageInRate || store.mem().swapInRate);
}

// /proc/vmstat recorded on a machine with free memory and no swap, before and after
// `dd if=/dev/zero of=file bs=1M count=1200 conv=fsync` (160 s): the block layer wrote 1.4 GB
// (pgpgout), reclaim wrote nothing (nr_vmscan_write) and a few pages were faulted in. A file
// write is disk activity, not paging.
TEST(MemorySampler, AFileWriteIsNotPaging) {
    MachineTreeCopy tree("linux-vm");
    MemorySampler sampler(tree.root());
    MetricStore store;
    const auto recorded = [](const char* name) {
        QFile file(testsupport::fixturePath(QStringLiteral("vmstat/") + QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    tree.write("proc/vmstat", recorded("file-write-before"));
    tickAt(sampler, store, 1.0);
    tree.write("proc/vmstat", recorded("file-write-after"));
    tickAt(sampler, store, 161.0);
    const MemSnapshot m = store.mem();
    ASSERT_TRUE(m.pageInRate && m.pageOutRate && m.swapOutRate);
    EXPECT_LT(*m.pageOutRate, 1e6) << "bytes per second";
    EXPECT_EQ(*m.pageOutRate, 0.0);
    EXPECT_EQ(*m.swapOutRate, 0.0);
    const double page = static_cast<double>(::sysconf(_SC_PAGESIZE));
    EXPECT_DOUBLE_EQ(*m.pageInRate, (1469 - 1435) * page / 160); // pgmajfault counts pages
}

TEST(MemorySampler, TopApplicationsByFootprintOnTheirOwnCadence) {
    MachineTreeCopy tree("linux-hybrid8");
    MemorySampler sampler(tree.root());
    MetricStore store;
    tickAt(sampler, store, 1.0); // starts the ranking in the background
    EXPECT_TRUE(store.mem().perApp.empty());
    EXPECT_TRUE(sampler.topAppsRunning());
    samplertest::settleBackgroundWork();
    tickAt(sampler, store, 2.0);
    auto perApp = store.mem().perApp;
    ASSERT_EQ(perApp.size(), 3u);
    // Each process's own memory: anonymous and shared-memory pages and swap, not its mapped files.
    EXPECT_EQ(perApp[0].name, QStringLiteral("Web Content (x)"));
    EXPECT_DOUBLE_EQ(perApp[0].value, 650000.0 / 1024 / 1024);
    EXPECT_EQ(perApp[1].name, QStringLiteral("code"));
    EXPECT_DOUBLE_EQ(perApp[1].value, 600000.0 / 1024 / 1024);
    EXPECT_EQ(perApp[2].name, QStringLiteral("gnome-shell"));
    EXPECT_TRUE(perApp[2].detail.isEmpty());

    // bash grows to the top, then shrinks after call 6. Rankings start on calls 1, 6, 11 ... and
    // show from the next call.
    const char* web = "Web Content (x)";
    tree.write("proc/1200/status", "Name:\tbash\nVmRSS:\t 9000000 kB\nRssAnon:\t 9000000 kB\n");
    QStringList fronts;
    for (int call = 3; call <= 12; ++call) {
        if (call == 7) {
            tree.write("proc/1200/status", "Name:\tbash\nVmRSS:\t 1 kB\nRssAnon:\t 1 kB\n");
        }
        tickAt(sampler, store, call);
        fronts.append(store.mem().perApp.front().name);
        samplertest::settleBackgroundWork();
    }
    EXPECT_EQ(fronts, (QStringList{web, web, web, web, "bash", "bash", "bash", "bash", "bash", web}));

    // With the memory panel open every call ranks.
    tree.write("proc/1200/status", "Name:\tbash\nVmRSS:\t 9000000 kB\nRssAnon:\t 9000000 kB\n");
    store.setOpenPanel(ModuleID::mem);
    tickAt(sampler, store, 13);
    samplertest::settleBackgroundWork();
    tickAt(sampler, store, 14);
    EXPECT_EQ(store.mem().perApp.front().name, QStringLiteral("bash"));
}

TEST(MemorySampler, UnnamedProcessesAreListedByNumber) {
    MachineTreeCopy tree("linux-vm");
    tree.remove("proc/77/comm");
    tree.write("proc/77/stat", "");
    const auto list = MemorySampler::rankTopApps(tree.root(), 3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, QStringLiteral("pid 77"));
}

TEST(MemorySampler, UnreadableMeminfoPublishesTheReducedReading) {
    MachineTreeCopy tree("linux-vm");
    tree.write("proc/meminfo", "MemFree: 12 kB\n"); // truncated: no total
    MemorySampler sampler(tree.root());
    MetricStore store;
    tickAt(sampler, store, 1.0);
    samplertest::settleBackgroundWork();
    tickAt(sampler, store, 2.0);
    const MemSnapshot m = store.mem();
    EXPECT_FALSE(m.pressureAvailable);
    EXPECT_DOUBLE_EQ(m.totalGB, 0.0);
    EXPECT_DOUBLE_EQ(m.usedGB, 0.0);
    EXPECT_EQ(m.perApp.size(), 2u); // the process list still reads
    EXPECT_TRUE(store.samples(HistoryKey::mem).empty());
    EXPECT_TRUE(store.samples(HistoryKey::memUsed).empty());
}
