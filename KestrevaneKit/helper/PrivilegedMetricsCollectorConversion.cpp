/*
 * Copies the store's snapshots field by field into the records the helper sends. helperMetrics
 * gathers the five parts into one record; the other functions are pure and each convert one part.
 * Optional figures are assigned only when the snapshot has them, so an untouched member of the
 * output means there was no reading.
 */
#include "helper/PrivilegedMetricsCollectorConversion.h"

#include "core/MetricStore.h"

namespace kestrevane {

HelperDiskMetrics helperDiskMetrics(const DiskSnapshot& disk) {
    HelperDiskMetrics out;
    out.readMBs = disk.readMBs;
    out.writeMBs = disk.writeMBs;
    out.iops = disk.iops;
    out.smartOK = disk.smartOK;
    out.ioAvailable = disk.ioAvailable;
    return out;
}

HelperBatteryMetrics helperBatteryMetrics(const BatterySnapshot& battery) {
    HelperBatteryMetrics out;
    out.present = battery.present;
    out.chargePct = battery.chargePct;
    out.isCharging = battery.isCharging;
    out.timeRemainingMin = battery.timeRemainingMin;
    out.watts = battery.watts;
    out.cycleCount = battery.cycleCount;
    out.healthPct = battery.healthPct;
    out.condition = battery.condition;
    out.tempC = battery.tempC;
    out.stateText = battery.stateText;
    out.batteryWatts = battery.batteryWatts;
    out.discharging = battery.discharging;
    return out;
}

HelperSensorsMetrics helperSensorsMetrics(const SensorsSnapshot& sensors) {
    HelperSensorsMetrics out;
    out.cpuTempC = sensors.cpuTempC;
    out.gpuTempC = sensors.gpuTempC;
    for (const int rpm : sensors.fanRPMs) {
        out.fanRPMs.append(rpm);  // an unreadable fan stays -1
    }
    out.fanCount = sensors.fanCount;
    out.sensorCount = sensors.sensorCount;
    out.thermalPressure = sensors.thermalPressure;
    for (const NamedValue& extra : sensors.extra) {
        out.extra.append(HelperNamedMetric{extra.name, extra.value, extra.detail});
    }
    // Only the hottest figure depends on this flag; cpuTempC above is copied either way.
    if (sensors.cpuTempAvailable) {
        out.cpuHottestC = sensors.cpuHottestC;
    }
    if (sensors.readingAt) {
        out.readingAt = sensors.readingAt->toUnix();
    }
    out.discovering = sensors.discovering;
    QList<HelperSensorReading> readings;
    readings.reserve(static_cast<qsizetype>(sensors.readings.size()));
    for (const SensorReading& reading : sensors.readings) {
        // Unit and section travel as their raw values, so changing what rawValue returns for
        // either changes what the receiver gets.
        readings.append(HelperSensorReading{reading.id, reading.name, rawValue(reading.unit), reading.value,
                                            rawValue(reading.section), reading.maximum});
    }
    out.readings = std::move(readings);
    return out;
}

// Takes both snapshots because the temperature comes from the sensors while load, power, memory
// and description come from the GPU.
HelperGPUMetrics helperGPUMetrics(const GPUSnapshot& gpu, const SensorsSnapshot& sensors) {
    HelperGPUMetrics out;
    out.utilisation = gpu.util;
    out.utilisationAvailable = gpu.utilAvailable;
    out.temperatureC = sensors.gpuTempC;
    out.watts = gpu.watts;
    // Without this check a GPU whose memory cannot be read would look like one using 0 GB.
    if (gpu.memoryAvailable) {
        out.memoryInUseGB = gpu.vramUsedGB;
    }
    if (!gpu.coreDesc.isEmpty()) {
        out.coreDescription = gpu.coreDesc;
    }
    return out;
}

// Only `available` is masked by the flag. The track fields are copied as they stand, so a receiver
// has to look at `available` before trusting them.
HelperNowPlayingMetrics helperNowPlayingMetrics(const NowPlayingSnapshot& nowPlaying, bool includesNowPlaying) {
    HelperNowPlayingMetrics out;
    out.hasTrack = nowPlaying.hasTrack;
    out.available = nowPlaying.available && includesNowPlaying;
    out.title = nowPlaying.title;
    out.artist = nowPlaying.artist;
    out.album = nowPlaying.album;
    out.artworkData = nowPlaying.artworkPNG;
    out.positionSeconds = nowPlaying.positionSec;
    out.durationSeconds = nowPlaying.durationSec;
    out.isPlaying = nowPlaying.isPlaying;
    out.volume = nowPlaying.volume;
    out.appName = nowPlaying.appName;
    // An empty reason counts as no reason and leaves the member unset.
    if (!nowPlaying.unavailableReason.isEmpty()) {
        out.unavailableReason = nowPlaying.unavailableReason;
    }
    return out;
}

// The time stamp is the caller's and is not checked against the age of the readings. The sensors
// snapshot is used twice, which keeps the GPU temperature equal in the sensors and GPU parts of
// one record.
HelperMetrics helperMetrics(const MetricStore& store, double sampledAt, bool includesNowPlaying) {
    HelperMetrics metrics;
    metrics.sampledAt = sampledAt;
    metrics.disk = helperDiskMetrics(store.disk());
    metrics.battery = helperBatteryMetrics(store.battery());
    metrics.sensors = helperSensorsMetrics(store.sensors());
    metrics.gpu = helperGPUMetrics(store.gpu(), store.sensors());
    metrics.nowPlaying = helperNowPlayingMetrics(store.nowPlaying(), includesNowPlaying);
    return metrics;
}

} // namespace kestrevane
