#include "core/SensorsSnapshot.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace kestrevane {

std::vector<SensorsSnapshot::SectionGroup> SensorsSnapshot::readingsBySection() const
{
    QCollator collator{QLocale()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::vector<SectionGroup> groups;
    for (SensorReading::Section section : SensorReading::allSections) {
        std::vector<SensorReading> group;
        std::copy_if(readings.begin(), readings.end(), std::back_inserter(group),
                     [section](const SensorReading& reading) { return reading.section == section; });
        if (group.empty())
            continue;
        if (section == SensorReading::Section::temperatures || section == SensorReading::Section::drives) {
            std::stable_sort(group.begin(), group.end(), [&collator](const SensorReading& a, const SensorReading& b) {
                return collator.compare(a.name, b.name) < 0;
            });
        }
        groups.emplace_back(section, std::move(group));
    }
    return groups;
}

} // namespace kestrevane
