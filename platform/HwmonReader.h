#pragma once
// Enumerates the kernel's hardware-monitoring chips (/sys/class/hwmon/hwmon*) and their
// channels: temperatures, fans, power, voltages and currents, each with its label.
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

enum class HwmonKind { temp, fan, power, in, curr };

struct HwmonChannel {
    HwmonKind kind = HwmonKind::temp;
    int index = 0;          // the N of tempN_input
    QString label;          // tempN_label, empty when the driver gives none
    QString inputPath;      // the file holding the current raw value
    QString maxPath;        // fanN_max / tempN_max / tempN_crit …, empty when absent

    bool operator==(const HwmonChannel&) const = default;
};

struct HwmonChip {
    QString hwmon;      // "hwmon3"
    QString name;       // driver's chip name: "coretemp", "k10temp", "nvme", "amdgpu" …
    QString path;       // folder holding the attribute files
    QString devicePath; // path/device when it exists (the chip's parent device), else empty
    std::vector<HwmonChannel> channels; // kind order temp, fan, power, in, curr; index order within

    bool operator==(const HwmonChip&) const = default;
};

// Raw sysfs units -> display units: millidegrees -> °C, rpm -> rpm, µW -> W, mV -> V, mA -> A.
double hwmonScale(HwmonKind kind, qint64 raw);

// "temp", "fan", "power", "in", "curr".
QString hwmonKindPrefix(HwmonKind kind);

class HwmonReader {
public:
    explicit HwmonReader(QString sysRoot = QStringLiteral("/sys"));

    // Every chip in natural folder order (hwmon2 before hwmon10). Reads names and labels only,
    // never a sensor value.
    std::vector<HwmonChip> chips() const;

    // One chip folder (an hwmon folder found elsewhere, e.g. under a block device).
    static std::optional<HwmonChip> readChip(const QString& path);

    // The channel's current value in display units; absent when the file is gone, the
    // driver reports no data (ENODATA) or the content is not a number.
    static std::optional<double> readValue(const HwmonChannel& channel);

    // The channel's maximum in display units, when the driver reports one.
    static std::optional<double> readMaximum(const HwmonChannel& channel);

private:
    QString sysRoot_;
};

} // namespace kestrevane::platform
