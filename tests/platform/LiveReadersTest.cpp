// Live: every reader on this machine either reads or reports unavailable, without crashing.
#include "platform/CpuInfoReader.h"
#include "platform/CpuTopologyReader.h"
#include "platform/DiskStatsReader.h"
#include "platform/LoadAverageReader.h"
#include "platform/MemInfoReader.h"
#include "platform/MemoryPressureReader.h"
#include "platform/MountInfoReader.h"
#include "platform/NetInterfaceReader.h"
#include "platform/ProcStatReader.h"
#include "platform/ProcessListReader.h"
#include "platform/ProcessMemoryReader.h"
#include "platform/RouteReader.h"
#include "platform/VmStatReader.h"
#include "platform/VolumeDetailsReader.h"
#include "platform/WirelessReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace kestrevane::platform;

// Only /proc/stat and the process listing must be readable here. The load average and the
// processor brand are read and dropped, so a machine that doesn't offer them still passes.
TEST(LiveReaders, ProcessorSources) {
    const auto stat = ProcStatReader().read();
    ASSERT_TRUE(stat);
    EXPECT_GE(stat->cpus.size(), 1u);
    (void)LoadAverageReader().read();
    (void)CpuInfoReader().brand();
    const auto topology = CpuTopologyReader().read();
    EXPECT_GE(topology.logicalCores, 0);
    ProcessListReader processes;
    const auto listing = processes.read();
    ASSERT_TRUE(listing);
    EXPECT_GE(listing->listed, 1);
    // This test's own pid is the one process sure to live through the whole test, so both the name
    // lookup and the second listing can be required to find it.
    EXPECT_TRUE(processes.name(::getpid()));
    // The second listing re-reads the descriptors the first kept open, and finds this process.
    const auto again = processes.read();
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::any_of(again->processes.begin(), again->processes.end(),
                            [](const ProcessCpu& p) { return p.pid == ::getpid(); }));
}

TEST(LiveReaders, MemorySources) {
    EXPECT_TRUE(MemInfoReader().read());
    (void)VmStatReader().read();
    (void)MemoryPressureReader().read();
    ProcessMemoryReader footprints;
    // The same reader makes both passes, so the second runs on whatever the first left in it; this
    // process must be found each time.
    for (int pass = 0; pass < 2; ++pass) {
        const auto all = footprints.footprints();
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const ProcessFootprint& p) { return p.pid == ::getpid(); }));
    }
}

TEST(LiveReaders, DiskSources) {
    (void)DiskStatsReader().read();
    const auto mounts = MountInfoReader().read();
    ASSERT_TRUE(mounts);
    const VolumeDetailsReader details;
    // What a single mount answers depends on the machine, so the loop only shows that the calls
    // return. The root file system below is the one that must give numbers.
    for (const auto& mount : *mounts) {
        (void)details.space(mount.mountPoint);
        (void)details.label(mount);
        (void)details.isInternal(mount);
    }
    // The root reserve is free but not available: free blocks never fall below available ones.
    const auto root = details.space(QStringLiteral("/"));
    ASSERT_TRUE(root);
    // An ASSERT ends the test here; an EXPECT would go on to dereference an empty optional in the
    // comparisons below.
    ASSERT_TRUE(root->freeBytes);
    EXPECT_GE(*root->freeBytes, root->availableBytes);
    EXPECT_LE(*root->freeBytes, root->totalBytes);
}

// Nothing is asserted, since a machine may have no default route and no wireless link; the test
// passes when each call returns.
TEST(LiveReaders, NetworkSources) {
    const NetInterfaceReader interfaces;
    for (const QString& name : interfaces.names()) {
        (void)interfaces.flags(name);
        (void)interfaces.counters(name);
        (void)interfaces.kindInfo(name);
    }
    (void)RouteReader().read();
    (void)WirelessReader().read();
}
