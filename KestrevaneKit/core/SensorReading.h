#pragma once
// One named sensor reading. Its identity in lists is `id`.
#include "core/SensorUnit.h"
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

struct SensorReading {
    // Where a reading is listed, in display order.
    enum class Section { temperatures, drives, fans, power };

    static constexpr std::array<Section, 4> allSections{
        Section::temperatures, Section::drives, Section::fans, Section::power};

    static std::optional<Section> sectionFromRawValue(QStringView text);

    QString id;                    // stable identifier, e.g. "cpu-average"
    QString name;                  // display name
    SensorUnit unit = SensorUnit::celsius;
    double value = 0;              // in `unit`
    Section section = Section::temperatures;
    std::optional<double> maximum; // upper limit where the source reports one

    friend bool operator==(const SensorReading&, const SensorReading&) = default;
};

inline QString rawValue(SensorReading::Section section)
{
    switch (section) {
    case SensorReading::Section::drives: return QStringLiteral("drives");
    case SensorReading::Section::fans: return QStringLiteral("fans");
    case SensorReading::Section::power: return QStringLiteral("power");
    case SensorReading::Section::temperatures: break;
    }
    return QStringLiteral("temperatures");
}

inline std::optional<SensorReading::Section> SensorReading::sectionFromRawValue(QStringView text)
{
    for (Section section : allSections)
        if (rawValue(section) == text)
            return section;
    return std::nullopt;
}

} // namespace kestrevane
