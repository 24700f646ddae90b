#pragma once
// The temperatures the machine's drives report: NVMe drives through the nvme hwmon, SATA
// drives through the drivetemp hwmon, and, where neither is loaded, through a raw SMART read of
// the device node (which only works with the privileges to open it, and is skipped quietly
// otherwise). One entry per whole disk.
#include "platform/DriveTemperatureReader.h"

#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::DriveTemperatures {

struct Drive {
    QString id;   // "drive-" + block device name
    QString name; // vendor and model
    bool isInternal = false;
    std::optional<double> celsius;

    friend bool operator==(const Drive&, const Drive&) = default;
};

enum class Smart { nvme, ata };

struct Candidate {
    QString id;
    QString name;
    bool isInternal = false;
    bool isVirtual = false;
    bool hasMedia = false;
    bool isAwake = false;
    std::optional<Smart> smart;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// Vendor and product trimmed of spaces and tabs, empty ones dropped, joined with one space;
// "Drive" when nothing is left.
QString displayName(const std::optional<QString>& vendor, const std::optional<QString>& product);

// What the reader found about one disk.
Candidate candidate(const platform::DriveSource& source);

// The disk is read: not virtual, with media, with a SMART kind, and internal or (when
// external drives are included) awake.
bool shouldRead(const Candidate& candidate, bool includeExternalAwake);

// Plausibility: an NVMe composite in kelvins (0 = no reading) to Celsius, an ATA raw byte or
// an hwmon reading in Celsius; absent outside 0 < °C < 100.
std::optional<double> celsiusFromKelvin(unsigned kelvin);
std::optional<double> plausibleCelsius(double celsius);

// Lists and reads the drives under `sysRoot`, in block-device name order. Blocking: call it
// off the main thread.
std::vector<Drive> read(bool includeExternalAwake, const QString& sysRoot = QStringLiteral("/sys"));
// Same with a reader kept between reads: disks it has seen keep their description, except on the
// reads that include external drives, which describe every disk again.
std::vector<Drive> read(bool includeExternalAwake, platform::DriveTemperatureReader& reader);

} // namespace kestrevane::DriveTemperatures
