// Processor readers over recorded trees: /proc/stat, loadavg, topology, brand, process list.
#include "platform/CpuInfoReader.h"
#include "platform/CpuTopologyReader.h"
#include "platform/LoadAverageReader.h"
#include "platform/MachineFixture.h"
#include "platform/ProcStatReader.h"
#include "platform/ProcessListReader.h"
#include "platform/SysfsTreeBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrevane::platform;

// Runs the processor readers over literal text and over recorded folder trees, and checks what
// they make of good, damaged and absent input. The static parse functions take text, while read()
// finds its files below the root folder given to the constructor and comes back empty when they
// are not there. Most readers keep nothing between calls; ProcessListReader holds on to its folder
// listing, so its later tests depend on the exact order of changes and passes. The last test uses
// the running kernel and a real child process.
TEST(ProcStatReader, FoldsKernelColumnsIntoFourBuckets) {
    // user nice system idle iowait irq softirq steal guest guest_nice
    const auto stat = ProcStatReader::parse("cpu  9 9 9 9 9 9 9 9 9 9\n"
                                            "cpu0 100 7 50 1000 30 4 6 10 99 0\n"
                                            "cpu1 1 2 3 4\n"
                                            "btime 1700000000\n");
    ASSERT_TRUE(stat);
    // The aggregate "cpu" line is not a processor and must not become a third entry.
    ASSERT_EQ(stat->cpus.size(), 2u);
    // The buckets are user, system, idle and nice, in that order after the id. System takes in
    // irq, softirq and steal (50 + 4 + 6 + 10 = 70) and idle takes in iowait (1030). The guest
    // value 99 is left out, because the kernel has already counted guest time as user time.
    EXPECT_EQ(stat->cpus[0], (CpuTicks{0, 100, 50 + 4 + 6 + 10, 1000 + 30, 7}));
    // A line with just the first four columns is still valid; the absent ones count as 0.
    EXPECT_EQ(stat->cpus[1], (CpuTicks{1, 1, 3, 4, 2}));
    EXPECT_EQ(stat->bootTime, 1700000000);
}

TEST(ProcStatReader, BadInputGivesNothingOrSkipsTheLine) {
    struct Case { const char* text; int cpus; bool hasBoot; };
    // A processor line needs four numeric columns, and extra ones are ignored. A bad line costs
    // only itself: after the damaged cpu0, cpu1 is still read. A number too large for its type
    // rejects the line instead of wrapping, and a boot time of 0 counts as none.
    const Case cases[] = {
        {"", 0, false},
        {"cpu  1 2 3 4\nintr 5\n", 0, false},              // aggregate only
        {"cpu0 1 2 x 4\ncpu1 1 2 3 4\n", 1, false},         // non-numeric line skipped
        {"cpu0 1 2 3\n", 0, false},                         // truncated line
        {"cpu0 1 2 3 4\nbtime abc\n", 1, false},            // bad boot time
        {"cpu0 1 2 3 4 5 6 7 8 9 10 11 12\nbtime 0\n", 1, false},
        {"cpu0 99999999999999999999999 1 1 1\n", 0, false}, // overflow
    };
    for (const Case& c : cases) {
        const auto stat = ProcStatReader::parse(c.text);
        // An empty result and a result without processors are counted alike here; the boot time is
        // checked just when there is a result.
        EXPECT_EQ(stat ? int(stat->cpus.size()) : 0, c.cpus) << c.text;
        if (stat) {
            EXPECT_EQ(stat->bootTime.has_value(), c.hasBoot) << c.text;
        }
    }
}

TEST(ProcStatReader, ReadsRecordedMachines) {
    const auto hybrid = ProcStatReader(testsupport::fixture("linux-hybrid8")).read();
    ASSERT_TRUE(hybrid);
    EXPECT_EQ(hybrid->cpus.size(), 8u);
    EXPECT_EQ(hybrid->cpus[7].cpu, 7);
    EXPECT_EQ(hybrid->bootTime, 1700000000);
    EXPECT_FALSE(ProcStatReader(testsupport::fixture("no-such-machine")).read());
}

TEST(LoadAverageReader, ParsesThreeNumbersOrNothing) {
    EXPECT_EQ(LoadAverageReader::parse("2.50 1.75 1.25 3/812 40321\n"), (std::array<double, 3>{2.5, 1.75, 1.25}));
    // "nan" and negative loads are refused although a plain number parser would take them. Fewer
    // than three numbers give nothing, not a partial result.
    for (const char* bad : {"", "1.0 2.0", "1.0 x 3.0 1/2 3", "nan 1 1 1/1 1", "-1 0 0 1/1 1"}) {
        EXPECT_FALSE(LoadAverageReader::parse(bad)) << bad;
    }
    EXPECT_EQ(LoadAverageReader(testsupport::fixture("linux-vm")).read(), (std::array<double, 3>{0.10, 0.05, 0.01}));
}

TEST(CpuTopologyReader, CpuListsAndKinds) {
    // Both ends of a range belong to it, and the trailing newline that sysfs writes is accepted.
    EXPECT_EQ(CpuTopologyReader::parseCpuList("0-3,8,10-11\n"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
    // An empty list is a valid answer meaning no processors, unlike the malformed texts below,
    // which give no value.
    EXPECT_EQ(CpuTopologyReader::parseCpuList(""), std::vector<int>{});
    // A range running backwards, an open end, an empty item and a very long range are refused
    // whole; nothing read before the fault is kept.
    for (const char* bad : {"3-1", "a", "0-", "1,,2", "0-70000"}) {
        EXPECT_FALSE(CpuTopologyReader::parseCpuList(bad)) << bad;
    }
    using K = CpuKind;
    // An id in both lists is unknown; ids out of range are ignored.
    EXPECT_EQ(CpuTopologyReader::kindsFor(4, {0, 1, 9}, {1, 2}),
              (std::vector<K>{K::performance, K::unknown, K::efficiency, K::unknown}));
    EXPECT_TRUE(CpuTopologyReader::kindsFor(0, {}, {}).empty());
    // 257 is beyond the count accepted here, so the answer is an empty list and not 257 unknown
    // entries.
    EXPECT_TRUE(CpuTopologyReader::kindsFor(257, {}, {}).empty());
}

TEST(CpuTopologyReader, HybridVmAndFallbackMachines) {
    const auto hybrid = CpuTopologyReader(testsupport::fixture("linux-hybrid8")).read();
    EXPECT_EQ(hybrid.logicalCores, 8);
    EXPECT_EQ(hybrid.performanceCores, 4);
    EXPECT_EQ(hybrid.efficiencyCores, 4);
    ASSERT_EQ(hybrid.kinds.size(), 8u);
    // Processors 3 and 4 lie on either side of the boundary between the two kinds.
    EXPECT_EQ(hybrid.kinds[3], CpuKind::performance);
    EXPECT_EQ(hybrid.kinds[4], CpuKind::efficiency);

    const auto vm = CpuTopologyReader(testsupport::fixture("linux-vm")).read();
    EXPECT_EQ(vm.logicalCores, 2);
    // Without kind information both counts are 0 while there are two logical cores, so the two
    // need not add up to logicalCores.
    EXPECT_EQ(vm.performanceCores + vm.efficiencyCores, 0);
    EXPECT_EQ(vm.kinds, (std::vector<CpuKind>{CpuKind::unknown, CpuKind::unknown}));

    EXPECT_EQ(CpuTopologyReader(testsupport::fixture("no-such-machine")).read().logicalCores, 0);
}

TEST(CpuInfoReader, BrandFromModelNameElseBoardNames) {
    EXPECT_EQ(CpuInfoReader(testsupport::fixture("linux-hybrid8")).brand(), QStringLiteral("13th Gen Intel(R) Core(TM) i5-1335U"));
    // There is no "model name" here, and Hardware is preferred to Model when both are present.
    EXPECT_EQ(CpuInfoReader::parseBrand("processor : 0\nBogoMIPS : 48\nHardware\t: BCM2835\nModel : Raspberry Pi 4\n"),
              QStringLiteral("BCM2835"));
    // With Model alone it is used, and the double space inside it shrinks to one.
    EXPECT_EQ(CpuInfoReader::parseBrand("processor : 0\nModel\t: Raspberry  Pi 4\n"), QStringLiteral("Raspberry Pi 4"));
    // A model name of nothing but blanks counts as absent.
    EXPECT_FALSE(CpuInfoReader::parseBrand("processor : 0\nmodel name :   \n"));
    EXPECT_FALSE(CpuInfoReader(testsupport::fixture("no-such-machine")).brand());
}

TEST(ProcessListReader, ParsesStatLinesWithNegativePrioritiesAndAwkwardNames) {
    // Fields after the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority nice num_threads itrealvalue starttime ...
    struct Case {
        const char* what;
        const char* line;
        std::uint64_t ticks;
        int threads;
    };
    // Ticks are utime plus stime, as in 9980 + 20 = 10000. The children's times after them are
    // left out, which the -1 and -2 in the fourth case would reveal. Names may hold spaces and
    // brackets, so the fields have to be counted from the last closing bracket: "(a) (b) S" has
    // the state S, not "(b)". Priority and nice may be negative without spoiling the line.
    const Case cases[] = {
        {"nice -5", "4242 (yes) R 900 4242 900 34816 4242 4194304 90 0 0 0 9980 20 0 0 15 -5 1 0 5000 1 2 3\n",
         10000, 1},
        {"nice -20", "512 (pipewire) S 1 512 512 0 -1 4194560 700 0 3 0 1200 300 0 0 0 -20 3 0 800 1 2\n", 1500, 3},
        {"real-time priority -100", "530 (data-loop.0) S 1 512 512 0 -1 4194368 0 0 0 0 50 70 0 0 -100 0 1 0 900\n",
         120, 1},
        {"name holding \") (\"", "42 (a) (b) S 1 42 42 0 -1 0 0 0 0 0 123 456 -1 -2 20 0 7 0 500 1 2 3\n", 579, 7},
        {"name ending in \")\"", "43 (c)) S 1 43 43 0 -1 0 0 0 0 0 1 2 0 0 39 19 4 0 500\n", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pid comes from the caller, not from the line, which is why 7 is expected for every
        // case.
        const auto p = ProcessListReader::parseStat(7, c.line, strlen(c.line));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->pid, 7);
        EXPECT_EQ(p->cpuTicks, c.ticks);
        EXPECT_EQ(p->threads, c.threads);
    }
    for (const char* bad : {"42 (x) S 1 2", "no parens",
                            "42 (x) S 1 42 42 0 -1 0 0 0 0 0 abc 456 0 0 20 0 7",  // ticks not a number
                            "42 (x) S 1 42 42 0 -1 0 0 0 0 0 -12 456 0 0 20 0 7", // negative ticks
                            "42 (x) S 1 42 42 0 -1 0 0 0 0 0 12 456 0 0 20 -x 7",  // nice not a number
                            "42 (x) S 1 42 42 0 -1 0 0 0 0 0 12 456 0 0 20 0 -3"}) { // negative threads
        EXPECT_FALSE(ProcessListReader::parseStat(42, bad, strlen(bad))) << bad;
    }
}

TEST(ProcessListReader, ListsRecordedProcessesAndSkipsVanishedOnes) {
    ProcessListReader reader(testsupport::fixture("linux-hybrid8"));
    const auto listing = reader.read();
    ASSERT_TRUE(listing);
    // Seven process folders; 1300 has no stat any more (it ended) and is skipped quietly.
    EXPECT_EQ(listing->listed, 7);
    ASSERT_EQ(listing->processes.size(), 6u);
    EXPECT_FALSE(listing->permissionDenied);
    // The order of the listing is not relied on, so the process is looked up by its pid.
    const auto web = std::find_if(listing->processes.begin(), listing->processes.end(),
                                  [](const ProcessCpu& p) { return p.pid == 812; });
    ASSERT_NE(web, listing->processes.end());
    EXPECT_EQ(web->cpuTicks, 6000u);
    EXPECT_EQ(web->threads, 25);
    // The name itself contains brackets and must come back whole.
    EXPECT_EQ(reader.name(812), QStringLiteral("Web Content (x)"));
    EXPECT_EQ(reader.name(1300), QStringLiteral("gone")); // comm alone still names it
    EXPECT_FALSE(reader.name(4242));
    EXPECT_FALSE(ProcessListReader(testsupport::fixture("no-such-machine")).read());
}

TEST(ProcessListReader, TheTableMarkIsLoadavgsTaskCountAndLastId) {
    using Mark = ProcessListReader::TableMark;
    // From "2/612 12345" the mark keeps the total 612 and the last id 12345. The running count 2
    // is dropped, as it changes without any process being made or ending.
    EXPECT_EQ(ProcessListReader::parseTableMark("0.52 0.58 0.59 2/612 12345\n"), (Mark{612, 12345}));
    EXPECT_EQ(ProcessListReader::parseTableMark("0.00 0.00 0.00 1/1 1"), (Mark{1, 1}));
    for (const char* bad : {"", "0.52 0.58 0.59", "0.52 0.58 0.59 2/612", "0.52 0.58 0.59 612 12345",
                            "0.52 0.58 0.59 2/x 12345", "0.52 0.58 0.59 2/612 -5"}) {
        EXPECT_FALSE(ProcessListReader::parseTableMark(bad)) << bad;
    }
}

// The folder is listed again when loadavg's mark moves, after kListingReuses passes on one
// listing, and every time without a mark; the processes' stats are read on every pass.
TEST(ProcessListReader, TheFolderIsListedAgainOnlyWhenTheTableMoved) {
    testsupport::SysfsTree tree;
    // Puts the ticks in utime with stime at 0, so the expected cpuTicks equals the number passed
    // in.
    const auto stat = [](int pid, int ticks) {
        return QByteArray::number(pid) + " (p" + QByteArray::number(pid) + ") S 1 1 1 0 -1 0 0 0 0 0 " +
               QByteArray::number(ticks) + " 0 0 0 20 0 1 0";
    };
    tree.write(QStringLiteral("proc/loadavg"), "0.00 0.01 0.05 1/90 500");
    tree.write(QStringLiteral("proc/10/stat"), stat(10, 5));
    tree.write(QStringLiteral("proc/11/stat"), stat(11, 7));
    ProcessListReader reader(tree.root());
    // Each call is one pass of the reader and so uses up a reuse of its listing. The ids are
    // sorted because a folder gives its entries in no fixed order.
    const auto pids = [&reader] {
        std::vector<std::int32_t> found;
        for (const auto& id : reader.listedIds()) found.push_back(id.pid);
        std::sort(found.begin(), found.end());
        return found;
    };
    using Pids = std::vector<std::int32_t>;
    EXPECT_EQ(pids(), (Pids{10, 11}));
    // Process 12 appears while loadavg stays as it was, so the next pass must not see it yet.
    tree.write(QStringLiteral("proc/12/stat"), stat(12, 1));
    tree.write(QStringLiteral("proc/11/stat"), stat(11, 9));
    // Same mark: the last listing holds, but each listed stat is read afresh.
    const auto listing = reader.read();
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->processes.size(), 2u);
    // 10 + 11 = 21 proves which two were returned, in either order.
    EXPECT_EQ(listing->processes[0].pid + listing->processes[1].pid, 21);
    // The new value 9, not the 7 from before, shows that the stat was read again.
    EXPECT_EQ(listing->processes[0].pid == 11 ? listing->processes[0].cpuTicks : listing->processes[1].cpuTicks, 9u);
    // A task made (and another reaped meanwhile): only the last id moves.
    tree.write(QStringLiteral("proc/loadavg"), "0.00 0.01 0.05 1/90 501");
    EXPECT_EQ(pids(), (Pids{10, 11, 12}));
    // A task reaped: only the count moves.
    QDir(tree.root() + QStringLiteral("/proc/10")).removeRecursively();
    tree.write(QStringLiteral("proc/loadavg"), "0.00 0.01 0.05 1/89 501");
    EXPECT_EQ(pids(), (Pids{11, 12}));
    // A listing serves kListingReuses passes after its own, whatever the mark says.
    tree.write(QStringLiteral("proc/13/stat"), stat(13, 1));
    // The pass just above made the listing, so exactly kListingReuses further passes still miss
    // process 13. The one after the loop lists again although the mark has not moved.
    for (int i = 0; i < ProcessListReader::kListingReuses; ++i) EXPECT_EQ(pids(), (Pids{11, 12}));
    EXPECT_EQ(pids(), (Pids{11, 12, 13}));
    // Without a mark the folder is listed every time.
    tree.remove(QStringLiteral("proc/loadavg"));
    tree.write(QStringLiteral("proc/14/stat"), stat(14, 1));
    EXPECT_EQ(pids(), (Pids{11, 12, 13, 14}));
    // A second change is needed here: two passes without a mark must not be taken for two equal
    // marks.
    tree.write(QStringLiteral("proc/15/stat"), stat(15, 1));
    EXPECT_EQ(pids(), (Pids{11, 12, 13, 14, 15}));
}

// On the running kernel a process made or reaped after a listing shows in the next.
TEST(ProcessListReader, ALiveProcessMadeOrReapedIsSeenAtTheNextPass) {
    // Made without a root, the reader looks at the live system.
    ProcessListReader reader;
    const auto listed = [&reader](pid_t pid) {
        const auto ids = reader.listedIds();
        return std::any_of(ids.begin(), ids.end(), [pid](const auto& id) { return id.pid == pid; });
    };
    EXPECT_TRUE(listed(::getpid()));
    // The pipe holds the child alive: its read blocks until no write end is open, so the parent
    // decides when it exits.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of the write end and must close it, or its read would never see
    // end of file. It leaves through _exit so that it does not run the test program's exit
    // handlers or flush its copied buffers.
    if (child == 0) {
        char byte = 0;
        ::close(gate[1]);
        (void)!::read(gate[0], &byte, 1);
        ::_exit(0);
    }
    ::close(gate[0]);
    EXPECT_TRUE(listed(child));
    ::close(gate[1]); // the child reads end of file and exits
    // Waiting also reaps the child. Until then it would remain as a zombie with its folder in
    // /proc and still be listed.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(listed(child));
}
