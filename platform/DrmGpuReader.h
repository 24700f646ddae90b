#pragma once
// Lists the GPUs the kernel's DRM drivers expose (/sys/class/drm/cardN) and reads their
// activity: amdgpu's busy percentage and VRAM figures, Intel's RC6 (idle) residency.
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

struct DrmGpu {
    QString card;        // "card0"
    QString cardPath;    // the card folder
    QString driver;      // "amdgpu", "i915", "xe", "nouveau" … (empty when unknown)
    QString pciVendor;   // four lower-case hex digits, e.g. "1002"; empty when not a PCI device
    QString pciDevice;   // e.g. "73bf"
    bool bootVga = false; // the firmware's primary display adapter

    bool operator==(const DrmGpu&) const = default;
};

struct DrmGpuActivity {
    std::optional<double> busyPercent;        // amdgpu gpu_busy_percent
    std::optional<qint64> vramUsedBytes;      // amdgpu mem_info_vram_used
    std::optional<qint64> vramTotalBytes;     // amdgpu mem_info_vram_total
    std::optional<qint64> idleResidencyMs;    // Intel RC6 / GT idle residency, cumulative ms
    bool suspended = false; // runtime-suspended: idle, and its figures were not read (reading
                            // them would wake the GPU)

    bool operator==(const DrmGpuActivity&) const = default;
};

class DrmGpuReader {
public:
    explicit DrmGpuReader(QString sysRoot = QStringLiteral("/sys"));

    // The cards (connector folders such as card0-DP-1 left out), natural name order.
    std::vector<DrmGpu> gpus() const;

    // The card whose figures the GPU module shows: the boot display adapter when it reports
    // activity, else an awake card with a busy percentage, else any card with activity
    // figures, else the boot display adapter, else the first card.
    std::optional<DrmGpu> primary() const;

    // Reads the activity files of one card; each figure absent when the driver has none. A
    // runtime-suspended card is reported idle (busy 0 where the driver has a busy figure)
    // without touching its other files.
    static DrmGpuActivity readActivity(const DrmGpu& gpu);

private:
    QString sysRoot_;
};

// Looks PCI ids up in a pci.ids database (hwdata). Empty file name: the usual system places.
class PciIdNames {
public:
    explicit PciIdNames(QString databasePath = QString());

    // "AMD Radeon RX 6800/6800 XT / 6900 XT" style name: the vendor's short name and the
    // device's marketing name (the bracketed part when there is one). Empty when the vendor
    // or device is not in the database or no database exists.
    QString name(const QString& vendor, const QString& device) const;

private:
    QString path_;
};

} // namespace kestrevane::platform
