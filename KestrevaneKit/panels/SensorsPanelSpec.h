#pragma once
// The sensors panel: the CPU average as the figure, summary tiles, and every sensor reading
// grouped into Temperatures, Drives, Fans and Power (or a short list of summary values while
// the sampler has no readings yet). Pure functions of the snapshots.
#include "core/BatterySnapshot.h"
#include "core/SensorsSnapshot.h"
#include "core/TemperatureUnit.h"
#include "core/Theme.h"
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"

#include <QString>

#include <map>
#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;

// The grouped sensor list and the section titles keyed by the row each title precedes.
struct SensorRowList {
    std::vector<RowSpec> rows;
    std::map<int, QString> sectionTitles;
};

SensorRowList sensorRows(const SensorsSnapshot& sensors, const BatterySnapshot& battery, TemperatureUnit unit,
                         const Theme& theme);

// The meter of a temperature: 105 °C fills it; 0 for a value that is not finite.
double temperatureMeter(double celsius);

// The line beside the figure about the fans, e.g. "fans 1850 · Off rpm" or "fan speed unavailable".
QString fanStatusText(const SensorsSnapshot& sensors);

// The title row's count, e.g. "42 sensors · 2 fans".
QString sensorCountText(const SensorsSnapshot& sensors);

MetricSpec sensorsSpec(const SensorsSnapshot& sensors, const BatterySnapshot& battery, TemperatureUnit unit,
                       const Theme& theme);

// The builder of the `sen` panel.
MetricSpec sensorsSpec(const MetricStore& store, const AppState& state, const ViewEnvironment& environment);

} // namespace kestrevane
