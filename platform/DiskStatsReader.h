#pragma once
// /proc/diskstats summed over whole physical disks: partitions, loop, ram and zram devices are
// left out, and stacked devices (device-mapper, md) too, since their I/O already shows on the disks
// beneath them, so every transfer is counted once.
#include "platform/KeptFile.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <QHash>
#include <optional>

namespace kestrevane::platform {

struct DiskCounters {
    std::uint64_t readBytes = 0;
    std::uint64_t writeBytes = 0;
    std::uint64_t readOps = 0;
    std::uint64_t writeOps = 0;
    bool operator==(const DiskCounters&) const = default;
};

class DiskStatsReader {
public:
    explicit DiskStatsReader(QString root = QStringLiteral("/"));
    // Nothing when the file is unreadable or no whole disk is listed.
    std::optional<DiskCounters> read() const;
    // Whether a diskstats name is a whole physical disk (uses /sys/block when present, else the
    // usual naming rules).
    bool isWholeDisk(const QByteArray& name) const;

private:
    QString root_;
    KeptFile file_;
    QString sysBlock_;
    mutable QHash<QByteArray, bool> wholeDiskCache_; // the answer per name, asked once
};

} // namespace kestrevane::platform
