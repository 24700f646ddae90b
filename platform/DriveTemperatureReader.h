#pragma once
// Lists the machine's whole disks (/sys/block) with what is needed to read their temperature:
// the nvme or drivetemp hwmon channel the kernel offers, or the device node for a raw SMART
// read. Partitions are not listed; loop, device-mapper, zram and other virtual disks have no
// parent device and are marked virtual.
#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrevane::platform {

enum class DriveSmartKind { nvme, ata };

struct DriveSource {
    QString blockName;    // "nvme0n1", "sda"
    QString vendor;       // as sysfs reports it (may carry padding); empty for NVMe
    QString model;        // as sysfs reports it (may carry padding)
    bool isInternal = false; // not attached over USB (or another removable bus) and not removable
    bool isVirtual = false;  // no parent device: loop, dm, zram, md …
    bool isAwake = true;     // runtime power state is not "suspended"
    std::optional<DriveSmartKind> smart;
    QString hwmonInput;   // temp1_input of the drive's nvme/drivetemp hwmon; empty when none
    QString deviceNode;   // "/dev/<blockName>"

    bool operator==(const DriveSource&) const = default;
};

class DriveTemperatureReader {
public:
    explicit DriveTemperatureReader(QString sysRoot = QStringLiteral("/sys"));

    // Every block device in natural name order. A reader kept from one call to the next describes
    // again only disks it has not seen (another name or another parent device) and reads the power
    // state of the others; `describeAll` describes every disk again (a hwmon channel loaded since).
    std::vector<DriveSource> drives(bool describeAll = false);

private:
    // The device identity of a disk's parent device (its sysfs node), nothing for a virtual disk.
    std::optional<std::uint64_t> parentIdentity(const QString& blockName) const;
    DriveSource describe(const QString& blockName) const;
    bool awake(const QString& blockName) const;

    QString sysRoot_;
    struct Seen {
        std::uint64_t parent = 0;
        DriveSource source;
    };
    std::unordered_map<QString, Seen> seen_;
};

} // namespace kestrevane::platform
