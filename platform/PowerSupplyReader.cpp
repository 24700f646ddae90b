/*
 * Builds PowerSupply records from the power supply class folder, reading one small attribute file
 * per field. The listing methods walk that folder and hand the names they keep to read, which
 * checks the name and gathers the attributes; the two predicates judge a filled record without
 * touching the disk. The sysfs root is the only state, so each call reads the tree afresh and a
 * supply may vanish between being listed and being read.
 */
#include "platform/PowerSupplyReader.h"

#include "platform/HardwareSysfs.h"

#include <QDir>
#include <QFileInfo>

namespace kestrevane::platform {

namespace {

std::optional<bool> readFlag(const QString& path)
{
    const auto value = sysfs::readInt(path);
    // Keeps "not reported" apart from a reported 0, so a caller can choose its own default for a
    // missing attribute.
    if (!value) {
        return std::nullopt;
    }
    return *value != 0;
}

} // namespace

bool isInternalBattery(const PowerSupply& supply)
{
    // An empty scope passes, because only "Device" excludes, and a missing present flag counts as
    // present. A driver that writes neither attribute is therefore still accepted.
    return supply.type.compare(QLatin1String("Battery"), Qt::CaseInsensitive) == 0
        && supply.scope.compare(QLatin1String("Device"), Qt::CaseInsensitive) != 0
        && supply.present.value_or(true);
}

bool isExternalSource(const PowerSupply& supply)
{
    // A supply of unknown type is refused, since nothing shows that it can feed the machine.
    if (supply.type.isEmpty() || supply.type.compare(QLatin1String("Battery"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return supply.scope.compare(QLatin1String("Device"), Qt::CaseInsensitive) != 0;
}

PowerSupplyReader::PowerSupplyReader(QString sysRoot)
    : sysRoot_(std::move(sysRoot))
{
}

QString PowerSupplyReader::classDir() const
{
    return sysRoot_ + QStringLiteral("/class/power_supply");
}

std::optional<PowerSupply> PowerSupplyReader::read(const QString& name) const
{
    // The name becomes one path component; a slash or a dot name would make the path point outside
    // the class folder or at the folder itself.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String("..")) {
        return std::nullopt;
    }
    const QString dir = classDir() + u'/' + name;
    // Class entries are usually symbolic links into the device tree; isDir follows them, so a link
    // to a folder passes and a dangling one does not.
    if (!QFileInfo(dir).isDir()) {
        return std::nullopt;
    }
    auto text = [&dir](const char* attribute) { return sysfs::readString(dir + u'/' + QLatin1String(attribute)); };
    auto number = [&dir](const char* attribute) { return sysfs::readInt(dir + u'/' + QLatin1String(attribute)); };

    PowerSupply s;
    s.name = name;
    s.type = text("type");
    s.scope = text("scope");
    s.status = text("status");
    s.health = text("health");
    s.capacityLevel = text("capacity_level");
    s.technology = text("technology");
    s.manufacturer = text("manufacturer");
    s.modelName = text("model_name");
    s.present = readFlag(dir + QStringLiteral("/present"));
    s.online = readFlag(dir + QStringLiteral("/online"));
    s.capacity = number("capacity");
    s.energyNow = number("energy_now");
    s.energyFull = number("energy_full");
    s.energyFullDesign = number("energy_full_design");
    s.chargeNow = number("charge_now");
    s.chargeFull = number("charge_full");
    s.chargeFullDesign = number("charge_full_design");
    s.voltageNow = number("voltage_now");
    s.voltageMinDesign = number("voltage_min_design");
    s.voltageMax = number("voltage_max");
    s.currentNow = number("current_now");
    s.currentMax = number("current_max");
    s.powerNow = number("power_now");
    s.cycleCount = number("cycle_count");
    s.tempTenths = number("temp");
    s.timeToEmptySeconds = number("time_to_empty_now");
    s.timeToFullSeconds = number("time_to_full_now");
    return s;
}

std::vector<PowerSupply> PowerSupplyReader::readAll() const
{
    std::vector<PowerSupply> supplies;
    for (const QString& name : sysfs::listEntries(classDir())) {
        // A supply unplugged since the listing yields nothing here and is left out.
        if (auto supply = read(name)) {
            supplies.push_back(std::move(*supply));
        }
    }
    return supplies;
}

std::vector<PowerSupply> PowerSupplyReader::readSystem() const
{
    std::vector<PowerSupply> supplies;
    for (const QString& name : sysfs::listEntries(classDir())) {
        // Scope is fetched on its own before anything else, so a device-scoped supply costs this
        // one read and its other attributes stay untouched. An empty scope is kept.
        const QString scope = sysfs::readString(classDir() + u'/' + name + QStringLiteral("/scope"));
        if (scope.compare(QLatin1String("Device"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        if (auto supply = read(name)) {
            supplies.push_back(std::move(*supply));
        }
    }
    return supplies;
}

std::optional<PowerSupply> PowerSupplyReader::internalBattery() const
{
    for (const QString& name : sysfs::listEntries(classDir())) {
        // Cheap check on type/scope first so peripheral supplies are not read whole.
        const QString dir = classDir() + u'/' + name;
        if (sysfs::readString(dir + QStringLiteral("/type")).compare(QLatin1String("Battery"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        auto supply = read(name);
        // A battery that fails the full check does not end the search: with BAT0 reporting present
        // 0, BAT1 can still be the answer.
        if (supply && isInternalBattery(*supply)) {
            return supply;
        }
    }
    return std::nullopt;
}

bool hasInternalBattery(const QString& sysRoot)
{
    return PowerSupplyReader(sysRoot).internalBattery().has_value();
}

} // namespace kestrevane::platform
