/*
 * Takes a fresh look at the graphics cards in sysfs on each call and ranks them to pick one to
 * show; a separate class turns PCI id pairs into readable names. gpus() collects what identifies a
 * card, readActivity() takes such a record and reads its changing figures, and primary() calls the
 * first once and the second repeatedly while ranking. No card or figure is kept between calls. The
 * name lookup shares only the id clean-up with the rest, and settles its database path at
 * construction.
 */
#include "platform/DrmGpuReader.h"

#include "platform/HardwareSysfs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kestrevane::platform {

namespace {

// Brings sysfs ids and bare ids to one form that can be matched against the database text:
// "0x10DE" becomes "10de". Anything other than exactly four hex digits after the prefix, such as
// "0x3", gives an empty string.
QString hexId(const QString& text)
{
    QString id = text.trimmed().toLower();
    if (id.startsWith(QLatin1String("0x"))) {
        id = id.mid(2);
    }
    static const QRegularExpression fourHex(QStringLiteral("^[0-9a-f]{4}$"));
    return fourHex.match(id).hasMatch() ? id : QString();
}

QString driverOf(const QString& deviceDir)
{
    // uevent names the bound driver; the driver link is the fallback.
    const QString uevent = sysfs::readString(deviceDir + QStringLiteral("/uevent"));
    for (const QString& line : uevent.split(u'\n')) {
        if (line.startsWith(QLatin1String("DRIVER="))) {
            // "DRIVER=" is seven characters long, so "DRIVER=amdgpu" leaves "amdgpu".
            return line.mid(7).trimmed();
        }
    }
    const QFileInfo link(deviceDir + QStringLiteral("/driver"));
    if (link.isSymLink()) {
        return QFileInfo(link.symLinkTarget()).fileName();
    }
    return {};
}

std::optional<qint64> firstInt(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Tests whether a number was read, not its value, so a reading of 0 ends the search too.
        if (auto value = sysfs::readInt(path)) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

DrmGpuReader::DrmGpuReader(QString sysRoot)
    : sysRoot_(std::move(sysRoot))
{
}

std::vector<DrmGpu> DrmGpuReader::gpus() const
{
    // Anchored at both ends: "card0" passes, while "card0-DP-1" and "renderD128" do not.
    static const QRegularExpression cardName(QStringLiteral("^card\\d+$"));
    std::vector<DrmGpu> result;
    const QString classDir = sysRoot_ + QStringLiteral("/class/drm");
    for (const QString& entry : sysfs::listEntries(classDir)) {
        if (!cardName.match(entry).hasMatch()) {
            continue;
        }
        DrmGpu gpu;
        gpu.card = entry;
        gpu.cardPath = classDir + u'/' + entry;
        const QString device = gpu.cardPath + QStringLiteral("/device");
        // A card without a device folder is still listed, with empty driver and ids and bootVga
        // false.
        if (QFileInfo(device).isDir()) {
            gpu.driver = driverOf(device);
            gpu.pciVendor = hexId(sysfs::readString(device + QStringLiteral("/vendor")));
            gpu.pciDevice = hexId(sysfs::readString(device + QStringLiteral("/device")));
            gpu.bootVga = sysfs::readInt(device + QStringLiteral("/boot_vga")).value_or(0) == 1;
        }
        result.push_back(std::move(gpu));
    }
    return result;
}

std::optional<DrmGpu> DrmGpuReader::primary() const
{
    // All the passes below walk this one list, but each reads activity anew, so a card may be read
    // up to three times.
    const auto all = gpus();
    if (all.empty()) {
        return std::nullopt;
    }
    // A busy share of 0.0 counts as a figure; VRAM sizes alone do not. A suspended card can pass
    // through its reported 0.0, which is why the second loop tests suspended itself.
    auto hasFigures = [](const DrmGpuActivity& a) { return a.busyPercent || a.idleResidencyMs; };
    // The firmware's display adapter when its driver reports activity; then any card that
    // reports a busy share while awake, then one with an idle residency (a sleeping discrete
    // GPU of a hybrid laptop must not win over the integrated one that is working).
    for (const DrmGpu& gpu : all) {
        if (gpu.bootVga && hasFigures(readActivity(gpu))) {
            return gpu;
        }
    }
    for (const DrmGpu& gpu : all) {
        const auto activity = readActivity(gpu);
        if (activity.busyPercent && !activity.suspended) {
            return gpu;
        }
    }
    // No awake card has a busy share here, so a suspended card with a busy file can be chosen as
    // well as one with an idle residency.
    for (const DrmGpu& gpu : all) {
        if (hasFigures(readActivity(gpu))) {
            return gpu;
        }
    }
    for (const DrmGpu& gpu : all) {
        if (gpu.bootVga) {
            return gpu;
        }
    }
    return all.front();
}

DrmGpuActivity DrmGpuReader::readActivity(const DrmGpu& gpu)
{
    DrmGpuActivity activity;
    const QString device = gpu.cardPath + QStringLiteral("/device");
    // Must come before the other reads. A missing status file reads as empty text, so such a card
    // is treated as awake.
    if (sysfs::readString(device + QStringLiteral("/power/runtime_status")) == QLatin1String("suspended")) {
        activity.suspended = true;
        // Only the file's existence is checked, not its content; the 0.0 shows that the driver has
        // this figure.
        if (QFileInfo::exists(device + QStringLiteral("/gpu_busy_percent"))) {
            activity.busyPercent = 0.0;
        }
        return activity;
    }
    if (const auto busy = sysfs::readInt(device + QStringLiteral("/gpu_busy_percent"))) {
        activity.busyPercent = static_cast<double>(*busy);
    }
    activity.vramUsedBytes = sysfs::readInt(device + QStringLiteral("/mem_info_vram_used"));
    activity.vramTotalBytes = sysfs::readInt(device + QStringLiteral("/mem_info_vram_total"));
    activity.idleResidencyMs = firstInt({
        gpu.cardPath + QStringLiteral("/gt/gt0/rc6_residency_ms"),      // i915, newer kernels
        gpu.cardPath + QStringLiteral("/power/rc6_residency_ms"),       // i915, older kernels
        device + QStringLiteral("/tile0/gt0/gtidle/idle_residency_ms"), // xe
    });
    return activity;
}

PciIdNames::PciIdNames(QString databasePath)
    : path_(std::move(databasePath))
{
    if (path_.isEmpty()) {
        // The first existing candidate wins. With neither present the path stays empty and name()
        // returns an empty string; a path given by the caller is not checked until it is opened.
        for (const char* candidate : {"/usr/share/hwdata/pci.ids", "/usr/share/misc/pci.ids"}) {
            if (QFileInfo::exists(QLatin1String(candidate))) {
                path_ = QLatin1String(candidate);
                break;
            }
        }
    }
}

QString PciIdNames::name(const QString& vendor, const QString& device) const
{
    const QString v = hexId(vendor);
    const QString d = hexId(device);
    if (path_.isEmpty() || v.isEmpty() || d.isEmpty()) {
        return {};
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString vendorName;
    bool inVendor = false;
    // Each lookup scans from the top. Vendor lines start in the first column, device lines with
    // one tab and subsystem lines with two, so inVendor tells whose devices are being read.
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (raw.isEmpty() || raw.startsWith('#')) {
            continue;
        }
        const QString line = QString::fromUtf8(raw).trimmed().isEmpty() ? QString() : QString::fromUtf8(raw);
        // Blank lines must be gone before line[0] is looked at.
        if (line.isEmpty()) {
            continue;
        }
        if (line[0] != u'\t') {
            if (inVendor) {
                break; // left our vendor's block without finding the device
            }
            if (line.startsWith(v + QStringLiteral("  "))) {
                inVendor = true;
                // Four digits and two spaces make six characters before the vendor's name.
                vendorName = line.mid(6).trimmed();
            } else if (line.startsWith(QLatin1String("C "))) {
                break; // device classes follow the vendor list
            }
            continue;
        }
        // The size test guards line[1].
        if (!inVendor || line.size() < 2 || line[1] == u'\t') {
            continue; // subsystem lines
        }
        if (!line.mid(1).startsWith(d + QStringLiteral("  "))) {
            continue;
        }
        // A tab, four digits and two spaces make seven characters before the device's name.
        QString deviceName = line.mid(7).trimmed();
        static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]+)\\]\\s*$"));
        // Only a bracketed part at the end counts: "Navi 21 [Radeon RX 6800]" becomes "Radeon RX
        // 6800".
        if (const auto match = bracket.match(deviceName); match.hasMatch()) {
            deviceName = match.captured(1).trimmed();
        }
        QString shortVendor = vendorName;
        if (v == QLatin1String("1002")) shortVendor = QStringLiteral("AMD");
        else if (v == QLatin1String("8086")) shortVendor = QStringLiteral("Intel");
        else if (v == QLatin1String("10de")) shortVendor = QStringLiteral("NVIDIA");
        // Avoids naming the vendor twice: for 8086, "UHD Graphics 620" gains "Intel " in front,
        // while a name already starting with "Intel" is kept as it is.
        return deviceName.startsWith(shortVendor) ? deviceName : shortVendor + u' ' + deviceName;
    }
    return {};
}

} // namespace kestrevane::platform
