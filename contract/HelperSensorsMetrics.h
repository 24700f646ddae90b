#pragma once
// Temperatures, fans and the sensor list as the helper reports them.
#include "contract/HelperNamedMetric.h"
#include "contract/HelperSensorReading.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane {

struct HelperSensorsMetrics {
    double cpuTempC = 0;
    double gpuTempC = 0;
    QList<std::int64_t> fanRPMs;
    std::int64_t fanCount = 0;
    std::int64_t sensorCount = 0;
    QString thermalPressure;
    QList<HelperNamedMetric> extra;
    std::optional<double> cpuHottestC;
    std::optional<double> readingAt;  // seconds since 1970-01-01 00:00:00 UTC
    std::optional<bool> discovering;
    std::optional<QList<HelperSensorReading>> readings;

    friend bool operator==(const HelperSensorsMetrics&, const HelperSensorsMetrics&) = default;
};

} // namespace kestrevane
