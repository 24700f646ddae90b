#pragma once
// The latest temperatures, fans and other sensor readings.
#include "core/Date.h"
#include "core/NamedValue.h"
#include "core/SensorReading.h"
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kestrevane {

struct SensorsSnapshot {
    double cpuTempC = 0;
    double gpuTempC = 0;
    bool cpuTempAvailable = false;
    std::vector<int> fanRPMs;        // per fan; -1 for a fan that could not be read
    int fanCount = 0;
    int sensorCount = 0;
    double cpuHottestC = 0;
    bool discovering = false;
    std::optional<Date> readingAt;   // absent before the first reading
    QString thermalPressure = QStringLiteral("nominal"); // "nominal", "fair", "serious", "critical"
    std::vector<NamedValue> extra;   // further temperatures, detail "°C"
    std::vector<SensorReading> readings;

    using SectionGroup = std::pair<SensorReading::Section, std::vector<SensorReading>>;

    // The readings grouped by section in display order, empty sections left out. Temperatures
    // and drives are sorted by name in the locale's natural order (numbers by value); fans and
    // power keep their stored order.
    std::vector<SectionGroup> readingsBySection() const;

    friend bool operator==(const SensorsSnapshot&, const SensorsSnapshot&) = default;
};

} // namespace kestrevane
