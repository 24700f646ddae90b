#pragma once
// /proc/stat: per-CPU tick counters and the boot time.
#include "platform/KeptFile.h"
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrevane::platform {

// One logical CPU's cumulative ticks folded into four buckets:
// user (user + guest time, which the kernel already counts in user), system (system, irq, softirq,
// steal), idle (idle, iowait), nice.
struct CpuTicks {
    int cpu = 0; // the N of the "cpuN" line
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;
    bool operator==(const CpuTicks&) const = default;
};

struct ProcStat {
    std::vector<CpuTicks> cpus;         // in the kernel's order
    std::optional<std::int64_t> bootTime; // "btime": seconds since 1970
};

class ProcStatReader {
public:
    explicit ProcStatReader(QString root = QStringLiteral("/"));

    // Nothing when the file cannot be read or holds no per-CPU line.
    std::optional<ProcStat> read() const;
    // Parses the text of the file (exposed for tests and benchmarks).
    static std::optional<ProcStat> parse(const QByteArray& text);
    // Whether a head of the file holds every line `parse` reads: the read stops there.
    static bool hasEnough(QByteArrayView textSoFar);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
