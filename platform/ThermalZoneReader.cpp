/*
 * Reads thermal zones and throttling counters from sysfs and rates the zones in one word. zones()
 * and throttleEvents() gather raw values afresh at each call and remember nothing;
 * thermalPressureWord() works only on what it is given. Comparing two counter sums to obtain its
 * throttled flag is therefore left to the caller.
 */
#include "platform/ThermalZoneReader.h"

#include "platform/HardwareSysfs.h"

#include <QRegularExpression>
#include <algorithm>

namespace kestrevane::platform {

QString thermalPressureWord(const std::vector<ThermalZone>& zones, bool throttled)
{
    // Throttling only sets the starting level, so a hotter trip can still raise it but nothing
    // lowers it.
    int worst = throttled ? 1 : 0; // 0 nominal, 1 fair, 2 serious, 3 critical
    for (const ThermalZone& zone : zones) {
        if (!zone.tempMilli) {
            continue;
        }
        for (const ThermalTrip& trip : zone.trips) {
            // Reaching the trip exactly counts. A zone at 96000 with a passive trip at 95000 and a
            // critical one at 105000 gives "fair".
            if (trip.tempMilli <= 0 || *zone.tempMilli < trip.tempMilli) {
                continue;
            }
            // Other trip types, such as active, stay at 0 and can't change the result.
            int level = 0;
            if (trip.type == QLatin1String("critical")) level = 3;
            else if (trip.type == QLatin1String("hot")) level = 2;
            else if (trip.type == QLatin1String("passive")) level = 1;
            worst = std::max(worst, level);
        }
    }
    switch (worst) {
    case 3: return QStringLiteral("critical");
    case 2: return QStringLiteral("serious");
    case 1: return QStringLiteral("fair");
    default: break;
    }
    return QStringLiteral("nominal");
}

ThermalZoneReader::ThermalZoneReader(QString sysRoot)
    : sysRoot_(std::move(sysRoot))
{
}

std::vector<ThermalZone> ThermalZoneReader::zones() const
{
    static const QRegularExpression tripFile(QStringLiteral("^trip_point_(\\d+)_type$"));
    std::vector<ThermalZone> result;
    const QString classDir = sysRoot_ + QStringLiteral("/class/thermal");
    for (const QString& entry : sysfs::listEntries(classDir)) {
        if (!entry.startsWith(QLatin1String("thermal_zone"))) {
            continue;
        }
        const QString dir = classDir + u'/' + entry;
        ThermalZone zone;
        zone.zone = entry;
        zone.type = sysfs::readString(dir + QStringLiteral("/type"));
        zone.tempMilli = sysfs::readInt(dir + QStringLiteral("/temp"));
        // Each type file leads to the temp file of the same number: trip_point_2_type is paired
        // with trip_point_2_temp. A trip lacking either value is dropped, while the zone itself is
        // kept.
        for (const QString& file : sysfs::listEntries(dir)) {
            const auto match = tripFile.match(file);
            if (!match.hasMatch()) {
                continue;
            }
            const QString type = sysfs::readString(dir + u'/' + file);
            const auto temp = sysfs::readInt(dir + QStringLiteral("/trip_point_%1_temp").arg(match.captured(1)));
            if (type.isEmpty() || !temp) {
                continue;
            }
            zone.trips.push_back({type, *temp});
        }
        result.push_back(std::move(zone));
    }
    return result;
}

std::optional<qint64> ThermalZoneReader::throttleEvents() const
{
    // The digits up to the end keep out neighbours such as cpufreq and cpuidle.
    static const QRegularExpression cpuName(QStringLiteral("^cpu\\d+$"));
    const QString cpuDir = sysRoot_ + QStringLiteral("/devices/system/cpu");
    std::optional<qint64> total;
    for (const QString& entry : sysfs::listEntries(cpuDir)) {
        if (!cpuName.match(entry).hasMatch()) {
            continue;
        }
        const QString dir = cpuDir + u'/' + entry + QStringLiteral("/thermal_throttle/");
        for (const char* file : {"core_throttle_count", "package_throttle_count"}) {
            if (const auto count = sysfs::readInt(dir + QLatin1String(file)); count && *count >= 0) {
                // The total comes into being with the first readable counter, so a sum of 0 stays
                // distinct from having no counters.
                total = total.value_or(0) + *count;
            }
        }
    }
    return total;
}

} // namespace kestrevane::platform
