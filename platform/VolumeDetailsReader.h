#pragma once
// Details of one mounted volume: its space (statvfs), its label (/dev/disk/by-label) and whether
// it sits on an internal, non-removable device (/sys/dev/block, /sys/class/block).
#include "platform/MountInfoReader.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane::platform {

struct VolumeSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0; // space available to an ordinary user (f_bavail)
    // Every free block, the root reserve included (f_bfree); absent means no reserve.
    std::optional<std::uint64_t> freeBytes;
};

class VolumeDetailsReader {
public:
    explicit VolumeDetailsReader(QString root = QStringLiteral("/"));
    // statvfs of the mount point below the root; nothing when the call fails.
    std::optional<VolumeSpace> space(const QString& mountPoint) const;
    // The file-system label; nothing when the device has none.
    std::optional<QString> label(const MountEntry& entry) const;
    // True when the device is known and neither removable nor on USB.
    bool isInternal(const MountEntry& entry) const;

private:
    QString root_;
};

} // namespace kestrevane::platform
