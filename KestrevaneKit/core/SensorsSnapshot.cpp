/*
 * Builds the grouped list by filtering copies of the readings once per section, leaving the
 * snapshot itself unchanged.
 */
#include "core/SensorsSnapshot.h"

#include "core/NaturalOrder.h"

#include <algorithm>

namespace kestrevane {

std::vector<SensorsSnapshot::SectionGroup> SensorsSnapshot::readingsBySection() const
{
    // One comparison object serves every sort in the call.
    const NaturalOrder order;

    std::vector<SectionGroup> groups;
    for (SensorReading::Section section : SensorReading::allSections) {
        std::vector<SensorReading> group;
        std::copy_if(readings.begin(), readings.end(), std::back_inserter(group),
                     [section](const SensorReading& reading) { return reading.section == section; });
        if (group.empty())
            continue;
        if (section == SensorReading::Section::temperatures || section == SensorReading::Section::drives) {
            // The stable sort keeps readings whose names compare equal in their stored order, so
            // they do not swap places between calls.
            std::stable_sort(group.begin(), group.end(), [&order](const SensorReading& a, const SensorReading& b) {
                return order(a.name, b.name);
            });
        }
        groups.emplace_back(section, std::move(group));
    }
    return groups;
}

} // namespace kestrevane
