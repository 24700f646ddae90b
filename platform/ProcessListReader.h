#pragma once
// The process list from /proc/[pid]/stat: CPU time and thread count per process, and names from
// /proc/[pid]/comm. A process that ends between listing and reading is skipped quietly. Each
// listed process's stat stays open from one read to the next (see ProcFileHandles).
#include "platform/ProcFileHandles.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane::platform {

struct ProcessCpu {
    std::int32_t pid = 0;
    std::uint64_t cpuTicks = 0; // user + system time, in clock ticks
    int threads = 0;
};

struct ProcessListing {
    std::vector<ProcessCpu> processes; // in /proc's listing order
    int listed = 0;                    // process folders seen (including those that vanished)
    bool permissionDenied = false;     // some process's stat could not be read for lack of rights
};

class ProcessListReader {
public:
    explicit ProcessListReader(QString root = QStringLiteral("/"));
    ~ProcessListReader();

    // Nothing when the proc folder cannot be listed.
    std::optional<ProcessListing> read();
    // The process ids found in the proc folder, in listing order, each with the number of its
    // folder: in the kernel's proc file system a task keeps that number while it lives and a new
    // task under a reused id gets another; 0 elsewhere (a recorded tree), where it tells nothing.
    struct ListedId {
        std::int32_t pid = 0;
        std::uint64_t folder = 0;
    };
    std::vector<ListedId> listedIds() const;
    // The name from comm, else the one in stat; nothing when the process is gone.
    std::optional<QString> name(std::int32_t pid) const;
    // Parses one stat line; nothing when malformed.
    static std::optional<ProcessCpu> parseStat(std::int32_t pid, const char* text, std::size_t length);
    // The kernel's clock ticks per second (sysconf), 100 when unknown.
    static long ticksPerSecond();

private:
    QString root_;
    QByteArray procDir_;
    std::unique_ptr<ProcFileHandles> stats_;
};

} // namespace kestrevane::platform
