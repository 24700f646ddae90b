#pragma once
// One sensor of the full sensor list. Read leniently: a bad element never fails the sample.
#include <QString>
#include <limits>
#include <optional>

namespace kestrevane {

struct HelperSensorReading {
    QString id;
    QString name;
    QString unit;     // "celsius", "rpm", "watts", "volts" or "amps" when written by the helper
    double value = std::numeric_limits<double>::quiet_NaN();
    QString section;  // "temperatures", "drives", "fans" or "power" when written by the helper
    std::optional<double> maximum;

    friend bool operator==(const HelperSensorReading&, const HelperSensorReading&) = default;
};

} // namespace kestrevane
