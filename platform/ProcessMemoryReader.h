#pragma once
// Per-process memory footprints from /proc/[pid]/status: the process's own memory, RssAnon +
// RssShmem + VmSwap (anonymous and shared-memory pages in RAM, and what was swapped out), the
// closest Linux figure to an application's footprint; VmRSS + VmSwap on kernels without RssAnon.
// Each listed process's status stays open from one read to the next (see ProcFileHandles).
// Kernel threads have no memory of their own and are most of the list on many machines: once a
// process's status shows no memory fields, later passes ask only its statm, a far cheaper file
// whose sizes are all zero while the process has no memory (a kernel thread, a zombie), and read
// the status again as soon as they are not (the id was reused by a new process).
// A process with memory is asked its statm first as well: while that text stays exactly as it was
// at the last pass (its sizes and resident pages, which move with every page swapped in or out),
// the footprint read then still holds and its status is not formatted again.
#include "platform/ProcFileHandles.h"
#include "platform/ProcessListReader.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrevane::platform {

struct ProcessFootprint {
    std::int32_t pid = 0;
    std::uint64_t bytes = 0;
};

class ProcessMemoryReader {
public:
    explicit ProcessMemoryReader(QString root = QStringLiteral("/"));
    // Every listed process with a non-zero footprint, in listing order (kernel threads have
    // none; processes that vanish or refuse the read are skipped).
    std::vector<ProcessFootprint> footprints();
    // The footprint of a status text, in bytes; nothing without any of its fields (kernel threads).
    static std::optional<std::uint64_t> footprintFromStatus(const char* text, std::size_t length);
    // One "<key>: <n> kB" field of a status text, in bytes.
    static std::optional<std::uint64_t> parseKiBField(const char* text, std::size_t length,
                                                      const char* key);
    // True for a statm text whose total size is zero (no memory: a kernel thread or a zombie).
    static bool statmShowsNoMemory(const char* text, std::size_t length);

private:
    QString root_;
    ProcessListReader processes_; // lists the proc folder again only when the table moved
    ProcFileHandles statuses_;
    ProcFileHandles statms_;
    struct Known {
        std::string statm;
        std::uint64_t bytes = 0;
    };
    // Ids without memory at the last pass, with their folder's number (see ProcessListReader):
    // while it stays the same (not 0), the task is the same kernel thread and is not read again.
    std::unordered_map<std::int32_t, std::uint64_t> withoutMemory_;
    std::unordered_map<std::int32_t, Known> known_;  // processes with memory at the last pass
};

} // namespace kestrevane::platform
