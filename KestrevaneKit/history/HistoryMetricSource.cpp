#include "history/HistoryMetricSource.h"

#include "core/MetricStore.h"
#include "history/HistoryTexts.h"

namespace kestrevane {

std::optional<QString> historyUnavailableText(HistoryMetric metric, const MetricStore& store)
{
    switch (metric) {
    case HistoryMetric::gpu:
        if (!store.gpu().utilAvailable)
            return historytexts::gpuUnavailable();
        break;
    case HistoryMetric::cpuTemp:
        // Once the sensors are no longer being looked for: read without a CPU temperature, or none
        // found at all (then no reading ever comes), as the Sensors panel says.
        if (!store.sensors().cpuTempAvailable && !store.sensors().discovering)
            return historytexts::temperatureUnavailable();
        break;
    case HistoryMetric::battery:
        if (!store.battery().present)
            return historytexts::noBattery();
        break;
    default: break;
    }
    return std::nullopt;
}

} // namespace kestrevane
