// Memory readers over recorded trees: meminfo, vmstat, pressure stall information, footprints.
#include "platform/MemInfoReader.h"
#include "platform/MachineFixture.h"
#include "platform/MemoryPressureReader.h"
#include "platform/ProcessListReader.h"
#include "platform/ProcessMemoryReader.h"
#include "platform/ProcText.h"
#include "platform/VmStatReader.h"
#include "platform/SysfsTreeBuilder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrevane::platform;

TEST(MemInfoReader, ConvertsKiBToBytesAndKeepsMissingFieldsAbsent) {
    const auto info = MemInfoReader::parse("MemTotal:       16384 kB\nMemFree: 1024 kB\n"
                                           "MemAvailable:  x kB\nHugePages_Total:  4\nZswap: 8 MB\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->total, 16384u * 1024);
    EXPECT_EQ(info->free, 1024u * 1024);
    EXPECT_FALSE(info->available); // not a number
    EXPECT_FALSE(info->zswap);     // unknown unit
    EXPECT_FALSE(info->swapTotal);
}

TEST(MemInfoReader, NeedsATotal) {
    for (const char* bad : {"", "MemFree: 10 kB\n", "MemTotal: 0 kB\n", "MemTotal: -5 kB\n", "MemTotal"}) {
        EXPECT_FALSE(MemInfoReader::parse(bad)) << bad;
    }
    const auto hybrid = MemInfoReader(testsupport::fixture("linux-hybrid8")).read();
    ASSERT_TRUE(hybrid);
    EXPECT_EQ(hybrid->total, 16ull << 30);
    EXPECT_EQ(hybrid->zswap, 256ull << 20);
    EXPECT_FALSE(MemInfoReader(testsupport::fixture("no-such-machine")).read());
}

TEST(VmStatReader, NeedsAllFourCounters) {
    const auto stat = VmStatReader::parse("nr_vmscan_write 20\nnr_vmscan_immediate_reclaim 7\npgpgin 10\npgpgout 30\n"
                                          "pswpin 3\npswpout 4\npgfault 9\npgmajfault 5\n");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->pageIns, 5u);
    EXPECT_EQ(stat->pageOuts, 20u);
    EXPECT_EQ(stat->swapInPages, 3u);
    EXPECT_EQ(stat->swapOutPages, 4u);
    for (const char* bad : {"", "pgpgin 10\npgpgout 20\npswpin 3\npswpout 4\n",
                            "nr_vmscan_write 20\npswpin 3\npswpout 4\n",
                            "nr_vmscan_write 20\npswpin 3\npswpout 4\npgmajfault x\n"}) {
        EXPECT_FALSE(VmStatReader::parse(bad)) << bad;
    }
    EXPECT_TRUE(VmStatReader(testsupport::fixture("linux-vm")).read());
}

TEST(VmStatReader, AFileWriteIsBlockOutputNotPaging) {
    // Recorded before and after writing 1.2 GiB with dd conv=fsync, with free memory and no swap:
    // 1.4 GB went to the disk (pgpgout), while reclaim wrote no page.
    const auto recorded = [](const char* name) {
        QFile file(testsupport::fixturePath(QStringLiteral("vmstat/") + QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return VmStatReader::parse(file.readAll());
    };
    const auto before = recorded("file-write-before");
    const auto after = recorded("file-write-after");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->pageOuts, before->pageOuts);
    EXPECT_EQ(after->swapOutPages, before->swapOutPages);
    EXPECT_EQ(after->pageIns - before->pageIns, 1469u - 1435u);
}

TEST(MemoryPressureReader, ReadsTenSecondAveragesWhereTheKernelHasThem) {
    const auto hybrid = MemoryPressureReader(testsupport::fixture("linux-hybrid8")).read();
    ASSERT_TRUE(hybrid);
    EXPECT_DOUBLE_EQ(hybrid->someAvg10, 12.5);
    EXPECT_DOUBLE_EQ(hybrid->fullAvg10, 2.0);
    EXPECT_FALSE(MemoryPressureReader(testsupport::fixture("linux-vm")).read()); // kernel without PSI
    EXPECT_FALSE(MemoryPressureReader::parse("some avg10=abc avg60=0\n"));
    EXPECT_FALSE(MemoryPressureReader::parse("full avg10=1.0\n"));
}

// A process without memory (a kernel thread) is later checked through its statm only; once that
// shows memory (its id now names a new process), or can't be read, its status is read again.
TEST(ProcessMemoryReader, AnIdWithoutMemoryIsReadAgainOnceItHasMemory) {
    testsupport::SysfsTree tree;
    const QByteArray kernelThread = "Name:\tkworker/0:1\nState:\tI\nThreads:\t1";
    tree.write(QStringLiteral("proc/2/status"), kernelThread);
    tree.write(QStringLiteral("proc/2/statm"), "0 0 0 0 0 0 0");
    tree.write(QStringLiteral("proc/3/status"), kernelThread);
    tree.write(QStringLiteral("proc/3/statm"), "0 0 0 0 0 0 0");
    tree.write(QStringLiteral("proc/100/status"), "Name:\tshell\nVmRSS:\t 900 kB\nRssAnon:\t 100 kB");
    tree.write(QStringLiteral("proc/100/statm"), "500 225 200 10 0 40 0");
    ProcessMemoryReader reader(tree.root());
    const auto pids = [&reader] {
        std::vector<std::pair<std::int32_t, std::uint64_t>> found;
        for (const auto& f : reader.footprints()) found.emplace_back(f.pid, f.bytes / 1024);
        std::sort(found.begin(), found.end());
        return found;
    };
    using Found = std::vector<std::pair<std::int32_t, std::uint64_t>>;
    EXPECT_EQ(pids(), (Found{{100, 100}}));
    EXPECT_EQ(pids(), (Found{{100, 100}}));
    // One id now names a new process, whose statm shows memory; the other's process is gone.
    tree.write(QStringLiteral("proc/2/status"), "Name:\teditor\nVmRSS:\t 900 kB\nRssAnon:\t 300 kB");
    tree.write(QStringLiteral("proc/2/statm"), "900 225 0 10 0 75 0");
    tree.remove(QStringLiteral("proc/3/status"));
    tree.remove(QStringLiteral("proc/3/statm"));
    QDir(tree.root() + QStringLiteral("/proc/3")).removeRecursively();
    EXPECT_EQ(pids(), (Found{{2, 300}, {100, 100}}));
    // Its id comes back for a process with memory: read afresh.
    tree.write(QStringLiteral("proc/3/status"), "Name:\tbrowser\nVmRSS:\t 900 kB\nRssAnon:\t 700 kB");
    tree.write(QStringLiteral("proc/3/statm"), "0 0 0 0 0 0 0");
    EXPECT_EQ(pids(), (Found{{2, 300}, {3, 700}, {100, 100}}));
}

// A process whose statm reads exactly as at the last pass keeps the footprint read then; any change
// in it, or a statm that can't be read, has the status read again.
TEST(ProcessMemoryReader, AStatusIsReadAgainOnlyWhenTheStatmMoved) {
    testsupport::SysfsTree tree;
    tree.write(QStringLiteral("proc/100/status"), "Name:\tshell\nVmRSS:\t 900 kB\nRssAnon:\t 100 kB");
    tree.write(QStringLiteral("proc/100/statm"), "500 225 200 10 0 40 0");
    tree.write(QStringLiteral("proc/200/status"), "Name:\tpager\nVmRSS:\t 900 kB\nRssAnon:\t 200 kB");
    ProcessMemoryReader reader(tree.root());
    const auto kib = [&reader] {
        std::map<std::int32_t, std::uint64_t> found;
        for (const auto& f : reader.footprints()) found[f.pid] = f.bytes / 1024;
        return found;
    };
    using Found = std::map<std::int32_t, std::uint64_t>;
    EXPECT_EQ(kib(), (Found{{100, 100}, {200, 200}}));
    // The statuses move but only one statm does, after a pass where nothing moved.
    tree.write(QStringLiteral("proc/100/status"), "Name:\tshell\nVmRSS:\t 900 kB\nRssAnon:\t 150 kB");
    tree.write(QStringLiteral("proc/200/status"), "Name:\tpager\nVmRSS:\t 900 kB\nRssAnon:\t 250 kB");
    EXPECT_EQ(kib(), (Found{{100, 100}, {200, 250}})); // 200 has no statm: read every time
    tree.write(QStringLiteral("proc/100/statm"), "500 238 200 10 0 53 0");
    EXPECT_EQ(kib(), (Found{{100, 150}, {200, 250}}));
    // An id reused after a pass without it is read afresh, whatever its statm says.
    QDir(tree.root() + QStringLiteral("/proc/100")).removeRecursively();
    EXPECT_EQ(kib(), (Found{{200, 250}}));
    tree.write(QStringLiteral("proc/100/status"), "Name:\teditor\nVmRSS:\t 900 kB\nRssAnon:\t 700 kB");
    tree.write(QStringLiteral("proc/100/statm"), "500 238 200 10 0 53 0");
    EXPECT_EQ(kib(), (Found{{100, 700}, {200, 250}}));
}

// In the kernel's proc file system, an id without memory (a kernel thread; here zombies, which
// have none either) is not read again while its folder is the same task's.
TEST(ProcessMemoryReader, TasksWithoutMemoryAreNotReadAgain) {
    // The read system calls this process has made, counted by the kernel.
    const auto reads = [] {
        const auto io = readFileBytes(QStringLiteral("/proc/self/io"));
        const qsizetype at = io ? io->indexOf("syscr:") : -1;
        return at < 0 ? std::optional<std::uint64_t>() : parseUnsigned(io->mid(at + 6).split('\n').first().trimmed());
    };
    if (!reads()) GTEST_SKIP() << "no read accounting";
    constexpr int zombieCount = 100;
    std::vector<pid_t> zombies;
    for (int i = 0; i < zombieCount; ++i) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ASSERT_GT(child, 0);
        zombies.push_back(child);
    }
    for (const pid_t zombie : zombies) { // exited, not yet reaped
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), nullptr, WEXITED | WNOWAIT), 0);
    }
    ProcessMemoryReader reader;
    const auto first = reader.footprints();
    const std::uint64_t before = *reads();
    const auto second = reader.footprints();
    const std::uint64_t secondReads = *reads() - before;
    const auto listed = ProcessListReader().listedIds().size();
    EXPECT_LE(secondReads + zombieCount, listed) << "ids listed: " << listed;
    for (const auto& f : second) {
        EXPECT_EQ(std::count(zombies.begin(), zombies.end(), f.pid), 0);
    }
    EXPECT_TRUE(std::any_of(second.begin(), second.end(), [](const ProcessFootprint& f) { return f.pid == ::getpid(); }));
    for (const pid_t zombie : zombies) ::waitpid(zombie, nullptr, 0);
}

TEST(ProcessMemoryReader, FootprintsAreTheProcessesOwnMemory) {
    ProcessMemoryReader reader(testsupport::fixture("linux-hybrid8"));
    const auto footprints = reader.footprints();
    // Kernel threads (no memory fields) and vanished processes are left out.
    ASSERT_EQ(footprints.size(), 5u);
    for (const auto& f : footprints) EXPECT_NE(f.pid, 1020);
    const auto web = std::find_if(footprints.begin(), footprints.end(), [](const auto& f) { return f.pid == 812; });
    ASSERT_NE(web, footprints.end());
    EXPECT_EQ(web->bytes, (400000ull + 150000 + 100000) * 1024); // RssAnon + RssShmem + VmSwap

    struct Case {
        const char* status;
        std::optional<std::uint64_t> kib;
    };
    const Case cases[] = {
        {"Name:\tx\nVmRSS:\t 900 kB\nRssAnon:\t 100 kB\nRssFile:\t 700 kB\nRssShmem:\t 100 kB\nVmSwap:\t 50 kB\n", 250},
        {"Name:\tx\nVmRSS:\t 900 kB\nRssAnon:\t 100 kB\n", 100},          // no shared memory, no swap
        {"Name:\told\nVmRSS:\t 900 kB\nVmSwap:\t 10 kB\n", 910},          // a kernel without RssAnon
        {"Name:\tkthreadd\nState:\tS\nThreads:\t1\n", std::nullopt},       // a kernel thread
        {"VmRSSx: 5 kB\nRssAnon:\t 12 MB\nRssAnonx:\t 3 kB\n", std::nullopt}, // near misses
    };
    for (const Case& c : cases) {
        const auto bytes = ProcessMemoryReader::footprintFromStatus(c.status, strlen(c.status));
        EXPECT_EQ(bytes, c.kib ? std::optional<std::uint64_t>(*c.kib * 1024) : std::nullopt) << c.status;
    }
    const char status[] = "Name: x\nVmRSSx: 5 kB\nVmRSS:\t 12 kB\n";
    EXPECT_EQ(ProcessMemoryReader::parseKiBField(status, strlen(status), "VmRSS"), 12u * 1024);
}
