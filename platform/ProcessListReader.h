#pragma once
// The process list from /proc/[pid]/stat: CPU time and thread count per process, and names from
// /proc/[pid]/comm. A process that ends between listing and reading is skipped quietly. Each
// listed process's stat stays open from one read to the next (see ProcFileHandles).
// The proc folder itself is listed again only when the process table may have changed since the
// last listing: /proc/loadavg's count of tasks and the last id given out both stay as they were
// while no task is made or reaped. Listing /proc asks the kernel for an entry per task, and on a
// quiet machine the table stays the same for many passes. A listing serves at most
// kListingReuses passes after its own, and a tree without a readable loadavg is listed every time.
#include "platform/KeptFile.h"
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
    std::vector<ListedId> listedIds();
    // The process table's mark in a loadavg text ("0.52 0.58 0.59 2/612 12345"): the number of
    // tasks and the last id given out; nothing when the text has no such fields.
    struct TableMark {
        std::uint64_t tasks = 0;
        std::uint64_t lastId = 0;
        bool operator==(const TableMark&) const = default;
    };
    static std::optional<TableMark> parseTableMark(QByteArrayView loadavg);
    static constexpr int kListingReuses = 11;
    // The name from comm, else the one in stat; nothing when the process is gone.
    std::optional<QString> name(std::int32_t pid) const;
    // Parses one stat line; nothing when malformed.
    static std::optional<ProcessCpu> parseStat(std::int32_t pid, const char* text, std::size_t length);
    // The kernel's clock ticks per second (sysconf), 100 when unknown.
    static long ticksPerSecond();

private:
    // The ids to read this pass (the last listing or a new one); nothing when the folder can't be listed.
    std::optional<std::vector<ListedId>> currentIds();
    std::optional<std::vector<ListedId>> listFolder() const;

    QString root_;
    QByteArray procDir_;
    std::unique_ptr<ProcFileHandles> stats_;
    KeptFile loadavg_;
    struct Listing {
        TableMark mark;
        std::vector<ListedId> ids;
        int reuses = 0;
    };
    std::optional<Listing> last_;
};

} // namespace kestrevane::platform
