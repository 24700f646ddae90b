#pragma once
// One extra named value of the sensors.
#include <QString>

namespace kestrevane {

struct HelperNamedMetric {
    QString name;
    double value = 0;
    QString detail;

    friend bool operator==(const HelperNamedMetric&, const HelperNamedMetric&) = default;
};

} // namespace kestrevane
