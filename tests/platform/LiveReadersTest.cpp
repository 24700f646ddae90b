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
#include <unistd.h>

using namespace kestrevane::platform;

TEST(LiveReaders, ProcessorSources) {
    const auto stat = ProcStatReader().read();
    ASSERT_TRUE(stat);
    EXPECT_GE(stat->cpus.size(), 1u);
    (void)LoadAverageReader().read();
    (void)CpuInfoReader().brand();
    const auto topology = CpuTopologyReader().read();
    EXPECT_GE(topology.logicalCores, 0);
    const ProcessListReader processes;
    const auto listing = processes.read();
    ASSERT_TRUE(listing);
    EXPECT_GE(listing->listed, 1);
    EXPECT_TRUE(processes.name(::getpid()));
}

TEST(LiveReaders, MemorySources) {
    EXPECT_TRUE(MemInfoReader().read());
    (void)VmStatReader().read();
    (void)MemoryPressureReader().read();
    const ProcessMemoryReader footprints;
    EXPECT_FALSE(footprints.residents().empty());
    (void)footprints.proportional(::getpid());
}

TEST(LiveReaders, DiskSources) {
    (void)DiskStatsReader().read();
    const auto mounts = MountInfoReader().read();
    ASSERT_TRUE(mounts);
    const VolumeDetailsReader details;
    for (const auto& mount : *mounts) {
        (void)details.space(mount.mountPoint);
        (void)details.label(mount);
        (void)details.isInternal(mount);
    }
}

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
