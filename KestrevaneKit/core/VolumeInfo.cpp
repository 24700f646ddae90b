/*
 * Filters raw mount facts down to the volumes to list, converts their byte counts to decimal
 * gigabytes and sorts the result. Each mount passes through a chain of exclusions, and failing one
 * yields no volume instead of a partly filled one. Unknown locality or browsability keeps a
 * volume, while an unknown total size drops it.
 */
#include "core/VolumeInfo.h"

#include <algorithm>

namespace kestrevane {

namespace {

constexpr double bytesPerGB = 1e9;

QString lastPathComponent(const QString& path)
{
    // Trailing slashes go first, so "/media/usb/" gives "usb"; the size check keeps "/" from
    // becoming empty.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || trimmed.size() == 1)
        return trimmed;
    return trimmed.mid(slash + 1);
}

} // namespace

std::optional<VolumeInfo> VolumeInfo::fromMountFacts(const MountFacts& facts,
                                                     std::optional<double> startupFreeGB)
{
    if (facts.hidden)
        return std::nullopt;
    // A failed locality read does not exclude the volume; a read that says "not local" does.
    if (facts.isLocal.has_value() && !*facts.isLocal)
        return std::nullopt;
    if (!facts.propertiesRead)
        return std::nullopt;
    if (facts.isBrowsable.has_value() && !*facts.isBrowsable)
        return std::nullopt;
    // A total of zero is dropped like an unknown one, so a listed volume has a total above zero.
    if (!facts.totalBytes.has_value() || *facts.totalBytes == 0)
        return std::nullopt;

    VolumeInfo volume;
    volume.isStartup = facts.isRootFileSystem.value_or(false);
    // The override applies only to a mount known to be the root, and works even when its available
    // bytes are unknown.
    if (volume.isStartup && startupFreeGB.has_value()) {
        volume.availableGB = *startupFreeGB;
    } else if (facts.availableBytes.has_value()) {
        volume.availableGB = static_cast<double>(*facts.availableBytes) / bytesPerGB;
    } else {
        return std::nullopt;
    }
    volume.name = facts.volumeName.has_value() ? *facts.volumeName : lastPathComponent(facts.mountPath);
    volume.totalGB = static_cast<double>(*facts.totalBytes) / bytesPerGB;
    volume.isInternal = facts.isInternal.value_or(false);
    return volume;
}

std::vector<VolumeInfo> VolumeInfo::mountedVolumes(const std::vector<MountFacts>& mounts,
                                                   std::optional<double> startupFreeGB)
{
    std::vector<VolumeInfo> volumes;
    volumes.reserve(mounts.size());
    for (const MountFacts& facts : mounts) {
        if (auto volume = fromMountFacts(facts, startupFreeGB))
            volumes.push_back(std::move(*volume));
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const VolumeInfo& a, const VolumeInfo& b) {
        if (a.isStartup != b.isStartup)
            return a.isStartup;
        return a.name < b.name;
    });
    return volumes;
}

} // namespace kestrevane
