/*
 * Describes each block device in sysfs and how its temperature can be read, and keeps the
 * descriptions so that repeated listings stay cheap. drives identifies a disk by its name and its
 * parent device: when both match the entry in seen_, only the power state is read again, otherwise
 * describe gathers everything. Because drives replaces seen_, calls on one reader must not
 * overlap.
 */
#include "platform/DriveTemperatureReader.h"

#include "platform/HardwareSysfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kestrevane::platform {

namespace {

// The temperature input of the nvme/drivetemp hwmon below the disk's parent device: nvme
// puts it at <controller>/hwmonN, drivetemp at <scsi device>/hwmon/hwmonN.
QString hwmonInputBelow(const QString& deviceDir)
{
    QStringList candidates;
    for (const QString& entry : sysfs::listEntries(deviceDir)) {
        // The plain "hwmon" folder is a container, whose children the second loop lists; only
        // numbered entries are channels themselves.
        if (entry.startsWith(QLatin1String("hwmon")) && entry != QLatin1String("hwmon")) {
            candidates << deviceDir + u'/' + entry;
        }
    }
    for (const QString& entry : sysfs::listEntries(deviceDir + QStringLiteral("/hwmon"))) {
        candidates << deviceDir + QStringLiteral("/hwmon/") + entry;
    }
    for (const QString& dir : candidates) {
        const QString name = sysfs::readString(dir + QStringLiteral("/name"));
        if (name != QLatin1String("nvme") && name != QLatin1String("drivetemp")) {
            continue;
        }
        const QString input = dir + QStringLiteral("/temp1_input");
        if (QFileInfo::exists(input)) {
            return input;
        }
    }
    return {};
}

} // namespace

DriveTemperatureReader::DriveTemperatureReader(QString sysRoot)
    : sysRoot_(std::move(sysRoot))
{
}

DriveSource DriveTemperatureReader::describe(const QString& name) const
{
    const QString dir = sysRoot_ + QStringLiteral("/block/") + name;
    DriveSource drive;
    drive.blockName = name;
    drive.deviceNode = QStringLiteral("/dev/") + name;
    const QString device = dir + QStringLiteral("/device");
    if (!QFileInfo(device).isDir()) {
        // Returns before the SMART kind and the hwmon channel are looked up, so both stay empty
        // for a virtual disk.
        drive.isVirtual = true;
        drive.isInternal = false;
        return drive;
    }
    drive.vendor = sysfs::readString(device + QStringLiteral("/vendor"));
    drive.model = sysfs::readString(device + QStringLiteral("/model"));
    // The entry in /sys/block is a link; its resolved path runs through every bus above the disk,
    // so a USB disk shows a "/usb" component there.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const bool removable = sysfs::readInt(dir + QStringLiteral("/removable")).value_or(0) != 0;
    const bool onUsb = canonical.contains(QLatin1String("/usb"));
    drive.isInternal = !removable && !onUsb;
    drive.isAwake = awake(name);
    drive.hwmonInput = hwmonInputBelow(device);
    if (name.startsWith(QLatin1String("nvme"))) {
        drive.smart = DriveSmartKind::nvme;
    } else if (name.startsWith(QLatin1String("sd"))
               && (drive.vendor.trimmed() == QLatin1String("ATA") || !drive.hwmonInput.isEmpty())) {
        // libata disks report the vendor "ATA"; a drivetemp hwmon also proves an ATA drive
        // (it binds to SATA disks behind SAT-capable USB bridges as well).
        drive.smart = DriveSmartKind::ata;
    }
    return drive;
}

// Only the exact state "suspended" counts as asleep; a disk that is, say, "suspending" or
// "resuming" is reported awake.
bool DriveTemperatureReader::awake(const QString& name) const
{
    return sysfs::readString(sysRoot_ + QStringLiteral("/block/") + name + QStringLiteral("/device/power/runtime_status"))
           != QLatin1String("suspended");
}

std::optional<std::uint64_t> DriveTemperatureReader::parentIdentity(const QString& name) const
{
    struct stat status {};
    const QByteArray device = QFile::encodeName(sysRoot_ + QStringLiteral("/block/") + name + QStringLiteral("/device"));
    // stat follows the `device` link, so the result identifies the parent device itself and not
    // the link.
    if (::stat(device.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    // Device number in the upper half, inode mixed in below: device 21 and inode 5000 give (21 <<
    // 32) ^ 5000. A different parent under a reused name such as sda thus shows up as a change.
    return (static_cast<std::uint64_t>(status.st_dev) << 32) ^ static_cast<std::uint64_t>(status.st_ino);
}

std::vector<DriveSource> DriveTemperatureReader::drives(bool describeAll)
{
    std::vector<DriveSource> result;
    std::unordered_map<QString, Seen> seen;
    for (const QString& name : sysfs::listEntries(sysRoot_ + QStringLiteral("/block"))) {
        const std::optional<std::uint64_t> parent = parentIdentity(name);
        if (!parent) {
            result.push_back(describe(name)); // virtual: nothing more to read
            continue;
        }
        const auto kept = seen_.find(name);
        DriveSource drive;
        if (!describeAll && kept != seen_.end() && kept->second.parent == *parent) {
            drive = kept->second.source;
            // The power state changes while the disk stays the same, so the kept value cannot be
            // reused.
            drive.isAwake = awake(name);
        } else {
            drive = describe(name);
        }
        seen.insert_or_assign(name, Seen{*parent, drive});
        result.push_back(std::move(drive));
    }
    // The new map holds only disks found in this pass, so those that were unplugged are forgotten
    // and described afresh if they return.
    seen_ = std::move(seen);
    return result;
}

} // namespace kestrevane::platform
