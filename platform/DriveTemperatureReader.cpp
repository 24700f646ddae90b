#include "platform/DriveTemperatureReader.h"

#include "platform/HardwareSysfs.h"

#include <QDir>
#include <QFileInfo>

namespace kestrevane::platform {

namespace {

// The temperature input of the nvme/drivetemp hwmon below the disk's parent device: nvme
// puts it at <controller>/hwmonN, drivetemp at <scsi device>/hwmon/hwmonN.
QString hwmonInputBelow(const QString& deviceDir)
{
    QStringList candidates;
    for (const QString& entry : sysfs::listEntries(deviceDir)) {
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

std::vector<DriveSource> DriveTemperatureReader::drives() const
{
    std::vector<DriveSource> result;
    const QString blockDir = sysRoot_ + QStringLiteral("/block");
    for (const QString& name : sysfs::listEntries(blockDir)) {
        const QString dir = blockDir + u'/' + name;
        DriveSource drive;
        drive.blockName = name;
        drive.deviceNode = QStringLiteral("/dev/") + name;
        const QString device = dir + QStringLiteral("/device");
        if (!QFileInfo(device).isDir()) {
            drive.isVirtual = true;
            drive.isInternal = false;
            result.push_back(std::move(drive));
            continue;
        }
        drive.vendor = sysfs::readString(device + QStringLiteral("/vendor"));
        drive.model = sysfs::readString(device + QStringLiteral("/model"));
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        const bool removable = sysfs::readInt(dir + QStringLiteral("/removable")).value_or(0) != 0;
        const bool onUsb = canonical.contains(QLatin1String("/usb"));
        drive.isInternal = !removable && !onUsb;
        drive.isAwake = sysfs::readString(device + QStringLiteral("/power/runtime_status")) != QLatin1String("suspended");
        drive.hwmonInput = hwmonInputBelow(device);
        if (name.startsWith(QLatin1String("nvme"))) {
            drive.smart = DriveSmartKind::nvme;
        } else if (name.startsWith(QLatin1String("sd"))
                   && (drive.vendor.trimmed() == QLatin1String("ATA") || !drive.hwmonInput.isEmpty())) {
            // libata disks report the vendor "ATA"; a drivetemp hwmon also proves an ATA drive
            // (it binds to SATA disks behind SAT-capable USB bridges as well).
            drive.smart = DriveSmartKind::ata;
        }
        result.push_back(std::move(drive));
    }
    return result;
}

} // namespace kestrevane::platform
