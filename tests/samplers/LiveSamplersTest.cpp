// Live: the four samplers on this machine over two ticks a second apart, checked against the
// kernel's own files read independently.
#include "MachineTreeCopy.h"

#include "core/MetricStore.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrevane;

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QByteArray kernelFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LiveSamplers, TwoTicksOnThisMachine) {
    CPUSampler cpu;
    MemorySampler mem;
    DiskSampler disk;
    NetworkSampler net;
    MetricStore store;
    auto tick = [&] {
        store.setNow(Date::now());
        store.setMonotonicNow(monotonicSeconds());
        for (Sampler* s : std::initializer_list<Sampler*>{&cpu, &mem, &disk, &net}) s->sample(store);
    };
    tick();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    samplertest::settleBackgroundWork();
    tick();

    // CPU: one per-core figure per "cpuN" line of /proc/stat.
    const QByteArray stat = kernelFile("/proc/stat");
    const auto cpuLines = stat.count("\ncpu") - (stat.startsWith("cpu ") ? 0 : 1);
    ASSERT_GT(cpuLines, 0);
    EXPECT_TRUE(store.cpu().usageAvailable);
    EXPECT_EQ(static_cast<qsizetype>(store.cpu().perCore.size()), cpuLines);
    EXPECT_GE(store.cpu().total, 0.0);
    EXPECT_LE(store.cpu().total, 100.0);
    EXPECT_GT(store.cpu().processCount, 0);
    EXPECT_GT(store.cpu().uptimeSeconds, 0.0);

    // Memory: the total equals MemTotal.
    const auto match = QRegularExpression(QStringLiteral("MemTotal:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(kernelFile("/proc/meminfo")));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_DOUBLE_EQ(store.mem().totalGB, match.captured(1).toDouble() * 1024 / 1073741824.0);
    EXPECT_TRUE(store.mem().pressureAvailable);

    // Network: the primary interface, when there is one, is one of the kernel's interfaces.
    const QStringList interfaces = QDir(QStringLiteral("/sys/class/net")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    if (!store.net().interface.isEmpty()) {
        EXPECT_TRUE(interfaces.contains(store.net().interface));
    }
    EXPECT_FALSE(store.net().linkLabel.isEmpty());

    // Disk: the root volume is listed once the capacity read has come back.
    samplertest::settleBackgroundWork();
    tick();
    const auto& volumes = store.disk().volumes;
    ASSERT_FALSE(volumes.empty());
    EXPECT_TRUE(volumes.front().isStartup);
    EXPECT_GT(store.disk().totalGB, 0.0);
}
