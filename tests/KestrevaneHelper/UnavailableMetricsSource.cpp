#include "UnavailableMetricsSource.h"

#include "helper/HelperTexts.h"

namespace kestrevane {

HelperMetrics UnavailableMetricsSource::sample(double now) {
    HelperMetrics metrics;
    metrics.sampledAt = now;
    metrics.disk.ioAvailable = false;
    metrics.battery.batteryWatts = 0;
    metrics.battery.discharging = false;
    metrics.sensors.thermalPressure = QStringLiteral("nominal");
    metrics.sensors.discovering = false;
    metrics.sensors.readings = QList<HelperSensorReading>{};
    metrics.gpu.utilisationAvailable = false;
    metrics.nowPlaying.available = false;
    metrics.nowPlaying.volume = 0.5;
    return metrics;
}

HelperCommandResponse UnavailableMetricsSource::perform(const HelperCommand&) {
    return HelperCommandResponse{
        false, HelperFailure{HelperFailure::Code::unavailable, QString::fromLatin1(helpertexts::nowPlayingDisabled)}};
}

} // namespace kestrevane
