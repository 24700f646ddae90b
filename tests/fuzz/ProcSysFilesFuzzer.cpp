// Bytes as a kernel file through every /proc and /sys text reader: stat, meminfo, vmstat, loadavg,
// pressure/memory, mountinfo, net/route, net/wireless, net/dev, a process's stat, status and statm,
// cpuinfo, diskstats (read from a scratch tree as a recorded tree is), CPU lists and attribute
// numbers. Seeded with the recorded trees' files; none may crash or read out of bounds, and
// what they promise of their results must hold.
#include "FuzzSupport.h"

#include "platform/CpuInfoReader.h"
#include "platform/CpuTopologyReader.h"
#include "platform/DiskStatsReader.h"
#include "platform/HardwareSysfs.h"
#include "platform/LoadAverageReader.h"
#include "platform/MemInfoReader.h"
#include "platform/MemoryPressureReader.h"
#include "platform/MountInfoReader.h"
#include "platform/NetInterfaceReader.h"
#include "platform/ProcStatReader.h"
#include "platform/ProcText.h"
#include "platform/ProcessListReader.h"
#include "platform/ProcessMemoryReader.h"
#include "platform/RouteReader.h"
#include "platform/VmStatReader.h"
#include "platform/WirelessReader.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace kestrevane::platform;

namespace {

// A recorded tree holding only proc/diskstats, rewritten with each input.
struct ScratchTree {
    QTemporaryDir root;
    ScratchTree() { QDir(root.path()).mkpath(QStringLiteral("proc")); }
    QString diskstats() const { return root.filePath(QStringLiteral("proc/diskstats")); }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    (void)ProcStatReader::parse(bytes);
    (void)MemInfoReader::parse(bytes);
    (void)VmStatReader::parse(bytes);
    if (const auto load = LoadAverageReader::parse(bytes)) {
        for (double value : *load) {
            if (!std::isfinite(value)) __builtin_trap();
        }
    }
    (void)MemoryPressureReader::parse(bytes);
    (void)MountInfoReader::parse(bytes);
    (void)RouteReader::parse(bytes);
    (void)WirelessReader::parse(bytes);
    (void)NetInterfaceReader::countersFromDeviceList(bytes, "eth0");
    (void)NetInterfaceReader::countersFromDeviceList(bytes, bytes.left(bytes.indexOf(':')).trimmed());
    (void)ProcessListReader::parseStat(1, bytes.constData(), std::size_t(bytes.size()));
    (void)ProcessListReader::parseTableMark(bytes);
    (void)ProcessMemoryReader::footprintFromStatus(bytes.constData(), std::size_t(bytes.size()));
    (void)ProcessMemoryReader::statmShowsNoMemory(bytes.constData(), std::size_t(bytes.size()));
    (void)CpuInfoReader::parseBrand(bytes);
    if (const auto cpus = CpuTopologyReader::parseCpuList(bytes)) {
        if (std::any_of(cpus->begin(), cpus->end(), [](int n) { return n < 0 || n > 65535; })) {
            __builtin_trap();
        }
    }
    (void)sysfs::parseInt(bytes);
    for (const QByteArray& token : bytes.split(' ')) {
        (void)parseUnsigned(token);
        (void)parseSigned(token);
        if (const auto value = parseDouble(token); value && !std::isfinite(*value)) __builtin_trap();
    }

    static ScratchTree tree;
    writeFile(tree.diskstats(), bytes);
    const DiskStatsReader disks(tree.root.path());
    (void)disks.read();
    return 0;
}
