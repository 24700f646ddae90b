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
        if (!store.sensors().cpuTempAvailable && !store.sensors().discovering && store.sensors().readingAt)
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
