/*
 * Turns the disks listed by the platform reader into named candidates, drops those that must not
 * be read, and takes one temperature from each of the rest. A disk with an hwmon input is read
 * through it, any other through a SMART query on its device node. Readings from all three routes
 * end in the same plausibility check, and a disk whose reading fails or is implausible stays in
 * the list without a temperature. Nothing is kept here between calls; only a reader passed in by
 * the caller can carry state over.
 */
#include "samplers/DriveTemperatures.h"

#include "samplers/SamplerTexts.h"

#include <QFile>
#include <cmath>
#include <drivetemp.h>

namespace kestrevane::DriveTemperatures {

namespace {

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

std::optional<double> readTemperature(const platform::DriveSource& source, Smart smart)
{
    // An hwmon input settles the route: when reading it fails, the result is empty and the SMART
    // query below is not tried. The input is in thousandths of a degree, so 41500 becomes 41.5.
    if (!source.hwmonInput.isEmpty()) {
        int64_t milli = 0;
        const QByteArray path = QFile::encodeName(source.hwmonInput);
        if (drivetemp_read_hwmon_millicelsius(path.constData(), &milli) == 0) {
            return plausibleCelsius(static_cast<double>(milli) / 1000.0);
        }
        return std::nullopt;
    }
    const QByteArray node = QFile::encodeName(source.deviceNode);
    if (smart == Smart::nvme) {
        uint16_t kelvin = 0;
        if (KVNVMeTemperatureKelvin(node.constData(), &kelvin) == 0) {
            return celsiusFromKelvin(kelvin);
        }
        return std::nullopt;
    }
    int32_t celsius = 0;
    if (KVATATemperatureCelsius(node.constData(), &celsius) == 0) {
        return plausibleCelsius(static_cast<double>(celsius));
    }
    return std::nullopt;
}

} // namespace

QString displayName(const std::optional<QString>& vendor, const std::optional<QString>& product)
{
    QStringList parts;
    for (const auto& part : {vendor, product}) {
        if (!part) continue;
        const QString trimmed = trimBlanks(*part);
        if (!trimmed.isEmpty()) parts << trimmed;
    }
    return parts.isEmpty() ? SensorCatalog::texts::drive : parts.join(u' ');
}

Candidate candidate(const platform::DriveSource& source)
{
    Candidate c;
    c.id = QStringLiteral("drive-") + source.blockName;
    // libata reports every SATA disk's vendor as "ATA", which names nothing.
    std::optional<QString> vendor;
    if (!source.vendor.isEmpty() && trimBlanks(source.vendor) != QLatin1String("ATA")) vendor = source.vendor;
    std::optional<QString> product;
    if (!source.model.isEmpty()) product = source.model;
    c.name = displayName(vendor, product);
    c.isInternal = source.isInternal;
    c.isVirtual = source.isVirtual;
    c.hasMedia = !source.isVirtual;
    c.isAwake = source.isAwake;
    // Any other kind leaves smart empty, and shouldRead then refuses the disk even if it has an
    // hwmon input.
    if (source.smart == platform::DriveSmartKind::nvme) c.smart = Smart::nvme;
    else if (source.smart == platform::DriveSmartKind::ata) c.smart = Smart::ata;
    return c;
}

bool shouldRead(const Candidate& c, bool includeExternalAwake)
{
    // isAwake counts only for external disks; an internal one is read whatever its state.
    return !c.isVirtual && c.hasMedia && c.smart.has_value() && (c.isInternal || (includeExternalAwake && c.isAwake));
}

std::optional<double> plausibleCelsius(double celsius)
{
    if (!std::isfinite(celsius) || celsius <= 0 || celsius >= 100) {
        return std::nullopt;
    }
    return celsius;
}

std::optional<double> celsiusFromKelvin(unsigned kelvin)
{
    if (kelvin == 0) {
        return std::nullopt;
    }
    // 310 K gives 36.85 °C and passes; 273 K gives -0.15 °C and is dropped by the range check.
    return plausibleCelsius(static_cast<double>(kelvin) - 273.15);
}

std::vector<Drive> read(bool includeExternalAwake, platform::DriveTemperatureReader& reader)
{
    std::vector<Drive> drives;
    for (const platform::DriveSource& source : reader.drives(includeExternalAwake)) {
        const Candidate c = candidate(source);
        if (!shouldRead(c, includeExternalAwake)) {
            continue;
        }
        // shouldRead has already required a SMART kind, so c.smart holds a value here.
        drives.push_back({c.id, c.name, c.isInternal, readTemperature(source, *c.smart)});
    }
    return drives;
}

std::vector<Drive> read(bool includeExternalAwake, const QString& sysRoot)
{
    platform::DriveTemperatureReader reader(sysRoot);
    return read(includeExternalAwake, reader);
}

} // namespace kestrevane::DriveTemperatures
