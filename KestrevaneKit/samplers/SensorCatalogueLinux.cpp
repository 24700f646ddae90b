/*
 * Gives each usable hwmon channel a key, a role and a display name, judged by the chip's name, the
 * channel's kind and its label. readCoreKinds supplies the core map that linuxLayout needs to tell
 * efficiency cores from performance cores, so it has to run first on a hybrid machine. linuxLayout
 * scans each chip before naming its channels, because some names and roles depend on what else the
 * chip holds. Fans and NVMe drives go to lists of their own, the rest to the catalogue. Counters
 * live for one call, so keys and numbers follow the order of the chips and channels.
 */
#include "samplers/SensorCatalogueLinux.h"

#include "platform/CpuTopologyReader.h"
#include "platform/HardwareSysfs.h"
#include "samplers/SamplerTexts.h"

#include <QDir>
#include <QRegularExpression>

namespace kestrevane::SensorCatalog {

using platform::HwmonChannel;
using platform::HwmonChip;
using platform::HwmonKind;

namespace {

// Two base-62 digits after a two-character prefix: up to 3844 keys per prefix.
class KeyCounter {
public:
    // The running number is written in base 62 with digits, then capitals, then small letters. For
    // "Tp" the first key is "Tp00", number 10 gives "Tp0A" and number 62 gives "Tp10".
    QString next(const QString& prefix)
    {
        static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const int n = counts_[prefix]++;
        return prefix + QLatin1Char(digits[(n / 62) % 62]) + QLatin1Char(digits[n % 62]);
    }

private:
    // One count for each prefix; a prefix seen for the first time starts at 0.
    std::map<QString, int> counts_;
};

// Whole names are compared here. The result selects GPU wording for power and voltage channels and
// the GPU branch for temperatures.
bool isGpuChip(const QString& name)
{
    return name == QLatin1String("amdgpu") || name == QLatin1String("radeon") || name == QLatin1String("nouveau")
        || name == QLatin1String("i915") || name == QLatin1String("xe");
}

// Matched by prefix, so a name with a suffix after the driver part is recognised too; "ath1"
// covers ath10k, ath11k and ath12k.
bool isWifiChip(const QString& name)
{
    return name.startsWith(QLatin1String("iwlwifi")) || name.startsWith(QLatin1String("ath1"))
        || name.startsWith(QLatin1String("mt76")) || name.startsWith(QLatin1String("mt79"))
        || name.startsWith(QLatin1String("rtw89"));
}

// A chip that matches no rule keeps its raw name, so its channels still get a readable prefix.
QString chipDisplayName(const QString& name)
{
    if (name == QLatin1String("thinkpad")) return texts::thinkPad;
    if (name == QLatin1String("dell_smm")) return texts::dell;
    if (name == QLatin1String("asus") || name == QLatin1String("asus_wmi_sensors")) return texts::asus;
    if (name == QLatin1String("acpitz")) return texts::acpiThermalZone;
    if (name.startsWith(QLatin1String("nct")) || name.startsWith(QLatin1String("it87"))
        || name.startsWith(QLatin1String("it86")) || name.startsWith(QLatin1String("w83"))) {
        return texts::mainboard;
    }
    if (name.startsWith(QLatin1String("pch_"))) return texts::pch;
    // Anchored at both ends and needing a digit: "BAT0" matches, "BAT" does not. Being static, the
    // pattern is built once.
    static const QRegularExpression battery(QStringLiteral("^BAT\\d+$"));
    if (battery.match(name).hasMatch()) return texts::battery;
    return name;
}

// Reads the number that makes up the rest of a label: "Core 12" gives 12 and "Tccd1" gives 1. Text
// after the number makes the conversion fail and the result absent.
std::optional<int> numberAfter(const QString& label, QLatin1String prefix)
{
    if (!label.startsWith(prefix)) {
        return std::nullopt;
    }
    bool ok = false;
    const int n = label.mid(prefix.size()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

LinuxLayout linuxLayout(const std::vector<HwmonChip>& chips, const CoreKinds& coreKinds)
{
    LinuxLayout layout;
    KeyCounter counter;
    const bool hybrid = !coreKinds.empty();
    int performanceCount = 0;
    int efficiencyCount = 0;
    int plainCoreCount = 0;
    int packageChips = 0;
    // Counted ahead of the main loop, since the first package's name already depends on whether a
    // second one follows.
    for (const HwmonChip& chip : chips) {
        if (chip.name == QLatin1String("coretemp")) ++packageChips;
    }
    int packageCount = 0;
    int ccdCount = 0;
    int acpiCount = 0;
    int wifiCount = 0;
    int ssdCount = 0;

    auto add = [&layout](const QString& key, Role role, const QString& name, const HwmonChannel& channel) {
        layout.catalogue.push_back({{key, role, name}, channel});
    };

    for (const HwmonChip& chip : chips) {
        const QString& n = chip.name;
        const QString shown = chipDisplayName(n);
        if (n == QLatin1String("drivetemp")) {
            continue; // drives are listed by the drive temperature reader
        }
        // The package id of a coretemp chip, from its "Package id P" channel.
        int package = 0;
        // Found before any core is named, because the core map is looked up by package and core
        // id. Without such a label the package stays 0.
        for (const HwmonChannel& channel : chip.channels) {
            if (auto p = numberAfter(channel.label, QLatin1String("Package id"))) package = *p;
        }
        bool hasCcd = false;
        int voltageChannels = 0;
        for (const HwmonChannel& channel : chip.channels) {
            // Needed for the whole chip in advance: the role of Tctl depends on it, and that
            // channel may come before the Tccd ones.
            if (channel.label.startsWith(QLatin1String("Tccd"))) hasCcd = true;
            if (channel.kind == HwmonKind::in) ++voltageChannels;
        }

        for (const HwmonChannel& channel : chip.channels) {
            const QString& label = channel.label;
            // Fans, power, voltage and current are settled by kind for every chip, so the
            // chip-specific branches further down see none of them.
            if (channel.kind == HwmonKind::fan) {
                layout.fans.push_back(channel);
                continue;
            }
            if (channel.kind == HwmonKind::power) {
                const QString name = isGpuChip(n) ? texts::gpuPower
                                   : !label.isEmpty() ? shown + u' ' + label
                                                      : shown + u' ' + texts::power;
                add(counter.next(QStringLiteral("Pw")), Role::systemPower, name, channel);
                continue;
            }
            if (channel.kind == HwmonKind::in) {
                // A label takes precedence over the generic name. Without one, a chip other than a
                // GPU with several voltages adds the channel index to keep them apart, as in
                // "Mainboard Voltage 3".
                QString name = isGpuChip(n) ? texts::gpuVoltage : shown + u' ' + texts::voltage;
                if (!label.isEmpty()) name = isGpuChip(n) ? texts::gpu + u' ' + label : shown + u' ' + label;
                else if (!isGpuChip(n) && voltageChannels > 1) name += u' ' + QString::number(channel.index);
                add(counter.next(QStringLiteral("Vr")), Role::powerRail, name, channel);
                continue;
            }
            if (channel.kind == HwmonKind::curr) {
                const QString name = !label.isEmpty() ? shown + u' ' + label : shown + u' ' + texts::current;
                add(counter.next(QStringLiteral("Ir")), Role::powerBusCurrent, name, channel);
                continue;
            }
            // Temperatures.
            if (n == QLatin1String("coretemp")) {
                if (label.startsWith(QLatin1String("Package id"))) {
                    ++packageCount;
                    // The number shown is the position in which the package was met, not its
                    // package id, and appears only with more than one coretemp chip.
                    const QString name = packageChips > 1 ? texts::cpuPackage + u' ' + QString::number(packageCount)
                                                          : texts::cpuPackage;
                    add(counter.next(QStringLiteral("Tc")), Role::cpuPackage, name, channel);
                } else if (auto core = numberAfter(label, QLatin1String("Core"))) {
                    const auto kind = coreKinds.find({package, *core});
                    // On a hybrid machine a core missing from the map is treated as a performance
                    // core.
                    if (hybrid && kind != coreKinds.end() && kind->second == CoreKind::efficiency) {
                        add(counter.next(QStringLiteral("Te")), Role::efficiencyCore,
                            texts::efficiencyCore + u' ' + QString::number(++efficiencyCount), channel);
                    } else if (hybrid) {
                        add(counter.next(QStringLiteral("Tp")), Role::performanceCore,
                            texts::performanceCore + u' ' + QString::number(++performanceCount), channel);
                    } else {
                        add(counter.next(QStringLiteral("Tp")), Role::performanceCore,
                            texts::cpuCore + u' ' + QString::number(++plainCoreCount), channel);
                    }
                }
                // A coretemp temperature that is neither a package nor a core is left out.
                continue;
            }
            if (n == QLatin1String("k10temp") || n == QLatin1String("zenpower")) {
                // The label's number only proves that this is a CCD channel; the name uses a
                // running count across all chips, so Tccd3 and Tccd5 alone become "CPU CCD 1" and
                // "CPU CCD 2".
                if (auto ccd = numberAfter(label, QLatin1String("Tccd"))) {
                    (void)ccd;
                    add(counter.next(QStringLiteral("Tp")), Role::performanceCore,
                        texts::cpuCcd + u' ' + QString::number(++ccdCount), channel);
                } else if (label == QLatin1String("Tctl") || label == QLatin1String("Tdie") || label.isEmpty()) {
                    // Without per-CCD channels the control temperature is the processor's reading.
                    const QString name = label == QLatin1String("Tdie") ? texts::cpuDie : texts::cpuTctl;
                    // isProcessorCore decides what enters the core average. With CCD channels
                    // present this reading takes the package role and stays out of it; without
                    // them it takes a core role so that the average has a value.
                    if (hasCcd) add(counter.next(QStringLiteral("Tc")), Role::cpuPackage, name, channel);
                    else add(counter.next(QStringLiteral("Tp")), Role::performanceCore, name, channel);
                }
                continue;
            }
            if (isGpuChip(n)) {
                if (label == QLatin1String("mem")) {
                    add(counter.next(QStringLiteral("Tm")), Role::memory, texts::gpuMemory, channel);
                } else {
                    const QString name = label == QLatin1String("edge") ? texts::gpuEdge
                                       : label == QLatin1String("junction") ? texts::gpuJunction
                                       : label.isEmpty() ? texts::gpu
                                                         : texts::gpu + u' ' + label;
                    add(counter.next(QStringLiteral("Tg")), Role::gpu, name, channel);
                }
                continue;
            }
            if (n == QLatin1String("nvme")) {
                // One temperature is kept per drive channel named "Composite", or the unlabelled
                // first channel; other NVMe temperatures are left out.
                if (label == QLatin1String("Composite") || (label.isEmpty() && channel.index == 1)) {
                    const QString key = QStringLiteral("TH%1x").arg(ssdCount++ % 10);
                    layout.ssd.push_back({{key, Role::other, texts::ssd}, channel});
                }
                continue;
            }
            if (isWifiChip(n)) {
                // The first card gets "TW0P", the same text and role as the Wi-Fi key in
                // commonKeys.
                add(QStringLiteral("TW%1P").arg(wifiCount++ % 10), Role::wifi, texts::wifi, channel);
                continue;
            }
            if (n == QLatin1String("acpitz")) {
                ++acpiCount;
                // The first zone has no number, the second becomes "ACPI Thermal Zone 2".
                add(counter.next(QStringLiteral("Tz")), Role::other,
                    acpiCount > 1 ? texts::acpiThermalZone + u' ' + QString::number(acpiCount) : texts::acpiThermalZone,
                    channel);
                continue;
            }
            // Any remaining chip lands here. An unlabelled channel is named by its own index, for
            // example "ThinkPad Sensor 3".
            const QString name = !label.isEmpty() ? shown + u' ' + label
                                                  : shown + u' ' + texts::sensor + u' ' + QString::number(channel.index);
            add(counter.next(QStringLiteral("Tx")), Role::other, name, channel);
        }
    }
    return layout;
}

CoreKinds readCoreKinds(const QString& sysRoot)
{
    // The topology reader takes the file-system root that holds "sys".
    QString root = sysRoot;
    // "/sys" is cut to an empty text and becomes "/", while "/tmp/x/sys" becomes "/tmp/x".
    if (root.endsWith(QLatin1String("/sys"))) root.chop(4);
    if (root.isEmpty()) root = QStringLiteral("/");
    const platform::CpuTopology topology = platform::CpuTopologyReader(root).read();
    // Both kinds must be present. Otherwise the empty map tells linuxLayout to use plain core
    // names.
    if (topology.efficiencyCores == 0 || topology.performanceCores == 0) {
        return {};
    }
    CoreKinds kinds;
    // The loop runs over logical processors but the map is keyed by core, so threads that share a
    // core write to the same entry.
    for (size_t cpu = 0; cpu < topology.kinds.size(); ++cpu) {
        const platform::CpuKind kind = topology.kinds[cpu];
        if (kind == platform::CpuKind::unknown) continue;
        const QString dir = sysRoot + QStringLiteral("/devices/system/cpu/cpu%1/topology").arg(cpu);
        const auto core = platform::sysfs::readInt(dir + QStringLiteral("/core_id"));
        if (!core) continue;
        // A missing package id counts as 0, which matches the default package in linuxLayout; a
        // missing core id skips the processor, as there is no key to store it under.
        const int package = static_cast<int>(platform::sysfs::readInt(dir + QStringLiteral("/physical_package_id")).value_or(0));
        kinds[{package, static_cast<int>(*core)}] =
            kind == platform::CpuKind::efficiency ? CoreKind::efficiency : CoreKind::performance;
    }
    return kinds;
}

} // namespace kestrevane::SensorCatalog
