/*
 * Checks how GPU readings become the snapshot and history that the store publishes. Some tests
 * build a read by hand from a recorded machine tree and pass it to applyRead, which lets them
 * choose the clock and counters. Others call sample, where the first read finishes inside the call
 * and later ones return through a worker, so the test must process events before looking at the
 * store. The rest check the percentage and memory text helpers and how often an absent device is
 * looked for.
 */
#include "samplers/GPUSampler.h"

#include "AbsentDeviceLookCheck.h"
#include "HardwareSamplerSupport.h"
#include "core/MetricStore.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrevane;

namespace {

// Does by hand the reading that precedes applyRead, with a clock the test picks. Without a primary
// GPU, the name and activity keep their defaults.
GPUSampler::Read readOf(const char* machine, double monotonicMs, std::optional<qint64> idleOverride = std::nullopt)
{
    GPUSampler::Read read;
    read.gpu = platform::DrmGpuReader(testsupport::machineSys(machine)).primary();
    if (read.gpu) {
        read.name = platform::PciIdNames(testsupport::fixturePath("hwdata/pci.ids"))
                        .name(read.gpu->pciVendor, read.gpu->pciDevice);
        read.activity = platform::DrmGpuReader::readActivity(*read.gpu);
    }
    // Must come after readActivity, whose result would otherwise replace the override.
    if (idleOverride) read.activity.idleResidencyMs = idleOverride;
    read.monotonicMs = monotonicMs;
    return read;
}

} // namespace

TEST(GPUSampler, AmdgpuBusyAndVram)
{
    GPUSampler sampler(testsupport::machineSys("desktop"));
    const GPUSnapshot s = sampler.applyRead(readOf("desktop", 0));
    EXPECT_TRUE(s.utilAvailable);
    EXPECT_DOUBLE_EQ(s.util, 37);
    EXPECT_TRUE(s.memoryAvailable);
    EXPECT_DOUBLE_EQ(s.vramUsedGB, 3.5);
    EXPECT_NEAR(s.vramTotalGB, 15.984, 1e-3);
    EXPECT_EQ(s.coreDesc, "AMD Radeon RX 6800/6800 XT / 6900 XT");
    EXPECT_EQ(s.renderer, "DRM · amdgpu");
    EXPECT_EQ(s.tempC, 0);
    EXPECT_EQ(s.watts, 0);

    GPUSampler::Read busy = readOf("desktop", 0);
    // Out-of-range busy figures are clamped, not rejected: 130 becomes 100.
    busy.activity.busyPercent = 130;
    EXPECT_DOUBLE_EQ(sampler.applyRead(busy).util, 100);
    GPUSampler::Read noTotal = readOf("desktop", 0);
    // A total of zero makes memory unavailable even though the used figure is still there.
    noTotal.activity.vramTotalBytes = 0;
    EXPECT_FALSE(sampler.applyRead(noTotal).memoryAvailable);
}

TEST(GPUSampler, IntelShareComesFromRc6ResidencyFromTheSecondRead)
{
    GPUSampler sampler(testsupport::machineSys("laptop"));
    const GPUSnapshot first = sampler.applyRead(readOf("laptop", 10000, 1000000));
    // Residency is a running counter, so one read has nothing to compare with and gives no share.
    EXPECT_FALSE(first.utilAvailable);
    EXPECT_FALSE(first.memoryAvailable);
    EXPECT_EQ(first.coreDesc, "Intel Iris Xe Graphics");
    EXPECT_EQ(first.renderer, "DRM · i915");
    // 1000 ms later, 750 ms of it idle: 25 % busy.
    const GPUSnapshot second = sampler.applyRead(readOf("laptop", 11000, 1000750));
    EXPECT_TRUE(second.utilAvailable);
    EXPECT_DOUBLE_EQ(second.util, 25);
    // The counter may run a little ahead of the clock: fully idle, not unavailable.
    const GPUSnapshot third = sampler.applyRead(readOf("laptop", 12000, 1001760));
    // Idle grew by 1010 ms in 1000 ms, which would make the busy share -1 %; it is held at 0.
    EXPECT_TRUE(third.utilAvailable);
    EXPECT_DOUBLE_EQ(third.util, 0);
}

TEST(GPUSampler, NoGpuIsUnavailable)
{
    MetricStore store;
    GPUSampler sampler(testsupport::machineSys("bare"));
    sampler.sample(store);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.readInFlight(); }));
    // With no GPU the snapshot stays at its defaults and history gets no entry, not a zero.
    EXPECT_EQ(store.gpu(), GPUSnapshot{});
    EXPECT_TRUE(store.samples(HistoryKey::gpu).empty());

    // The first read is awaited: the GPU shows in the first reading.
    MetricStore desktopStore;
    GPUSampler desktop(testsupport::machineSys("desktop"), testsupport::fixturePath("hwdata/pci.ids"));
    desktop.sample(desktopStore);
    EXPECT_FALSE(desktop.readInFlight());
    EXPECT_EQ(desktopStore.samples(HistoryKey::gpu), std::vector<double>{37});
    EXPECT_EQ(desktopStore.gpu().coreDesc, "AMD Radeon RX 6800/6800 XT / 6900 XT");
    // Later reads run on a worker.
    desktop.sample(desktopStore);
    EXPECT_TRUE(desktop.readInFlight());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !desktop.readInFlight(); }));
    EXPECT_EQ(desktopStore.samples(HistoryKey::gpu), (std::vector<double>{37, 37}));
}

TEST(GPUSampler, UtilisationShareAndMemoryText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Share {
        double active;
        double total;
        std::optional<double> percent;
    };
    // The active part must lie between 0 and a positive, finite total. 11 of 10 gives no value
    // here, unlike the busy percentage above, which is clamped.
    for (const Share& c : {Share{25, 100, 25.0}, Share{0, 10, 0.0}, Share{10, 10, 100.0}, Share{11, 10, std::nullopt},
                           Share{-1, 10, std::nullopt}, Share{1, 0, std::nullopt}, Share{nan, 10, std::nullopt},
                           Share{1, inf, std::nullopt}}) {
        EXPECT_EQ(utilisationPercent(c.active, c.total), c.percent) << c.active << "/" << c.total;
    }
    struct Text {
        double gib;
        const char* text;
    };
    // Below 1 GiB the text switches to MB, so 0.5 gives 0.5 * 1024 = 512. Negative and non-finite
    // sizes show a dash.
    for (const Text& c : {Text{-1, "—"}, Text{nan, "—"}, Text{inf, "—"}, Text{0, "0 MB"}, Text{0.5, "512 MB"},
                          Text{24, "24.0 GB"}, Text{1, "1.0 GB"}}) {
        EXPECT_EQ(formatGPUMemory(c.gib), QString::fromUtf8(c.text)) << c.gib;
    }
}

TEST(GPUSampler, AnAbsentGpuIsLookedForEveryTenSeconds)
{
    // A non-empty core description is what counts as the GPU having been found.
    samplertest::expectAbsentDeviceLookedForEveryTenSeconds<GPUSampler>(
        "sys/class/drm", [](const MetricStore& store) { return !store.gpu().coreDesc.isEmpty(); });
}
