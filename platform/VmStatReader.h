#pragma once
// /proc/vmstat: cumulative paging and swapping counters since boot.
#include "platform/KeptFile.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane::platform {

// The memory system's own paging, all in pages. Block I/O of files (pgpgin/pgpgout, what the
// disks read and write) is not paging and is not read here.
struct VmStat {
    std::uint64_t pageIns = 0;      // pgmajfault: faults that had to read the page in from storage
    std::uint64_t pageOuts = 0;     // nr_vmscan_write: pages written out by reclaim to free memory
    std::uint64_t swapInPages = 0;  // pswpin
    std::uint64_t swapOutPages = 0; // pswpout
};

class VmStatReader {
public:
    explicit VmStatReader(QString root = QStringLiteral("/"));
    // Nothing when the file is unreadable or one of the four counters is missing or malformed.
    std::optional<VmStat> read() const;
    static std::optional<VmStat> parse(const QByteArray& text);
    // Whether a head of the file holds every line `parse` reads: the read stops there.
    static bool hasEnough(QByteArrayView textSoFar);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
