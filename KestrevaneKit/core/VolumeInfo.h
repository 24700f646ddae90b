#pragma once
// One mounted volume, and the rule that turns the facts read about each mount into the list shown.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace kestrevane {

struct VolumeInfo {
    QString name;            // volume name, else the last component of its mount path
    double totalGB = 0;      // GB (10^9 bytes)
    double availableGB = 0;
    bool isStartup = false;  // the volume is the root file system
    bool isInternal = false; // the volume is on an internal device

    // What the platform could read about one mount. An absent value means it is unknown.
    struct MountFacts {
        QString mountPath;
        bool hidden = false;              // hidden mounts are never listed
        std::optional<bool> isLocal;      // absent when that read failed
        bool propertiesRead = true;       // false when the remaining values could not be read
        std::optional<QString> volumeName;
        std::optional<quint64> totalBytes;
        std::optional<quint64> availableBytes;
        std::optional<bool> isInternal;
        std::optional<bool> isRootFileSystem;
        std::optional<bool> isBrowsable;
    };

    // The volume for one mount, or none when it is left out. `startupFreeGB`, when given,
    // replaces the startup volume's available space.
    static std::optional<VolumeInfo> fromMountFacts(const MountFacts& facts,
                                                    std::optional<double> startupFreeGB);

    // The listed volumes: mounts that give a volume, the startup volume first, then by name
    // (plain string order, equal names keep their order).
    static std::vector<VolumeInfo> mountedVolumes(const std::vector<MountFacts>& mounts,
                                                  std::optional<double> startupFreeGB);

    friend bool operator==(const VolumeInfo&, const VolumeInfo&) = default;
};

} // namespace kestrevane
