/*
 * Reads the GPU on a worker and turns each result into a snapshot and, when utilisation is known,
 * a history point. The worker gets copies of the sampler's paths and of the GPU already found, so
 * it does not touch the members; those change only in sample and in the publish step, which calls
 * applyRead. One read runs at a time, which keeps results in order. That order matters because
 * applyRead compares each idle counter with the one before it.
 */
#include "samplers/GPUSampler.h"

#include "core/Formatters.h"
#include "core/MetricStore.h"
#include "samplers/SamplerTexts.h"
#include "samplers/SensorsSamplerWork.h"

#include <QPointer>
#include <chrono>
#include <cmath>

namespace kestrevane {

std::optional<double> utilisationPercent(double active, double total)
{
    if (!std::isfinite(active) || !std::isfinite(total) || total <= 0 || active < 0 || active > total) {
        return std::nullopt;
    }
    const double percent = active / total * 100.0;
    if (!std::isfinite(percent)) {
        return std::nullopt;
    }
    return std::clamp(percent, 0.0, 100.0);
}

QString formatGPUMemory(double gib)
{
    if (!std::isfinite(gib) || gib < 0) {
        return gputexts::missing;
    }
    if (gib >= 1) {
        return formatDecimal(1, gib) + gputexts::gigabytes;
    }
    return formatDecimal(0, gib * 1024) + gputexts::megabytes;
}

GPUSampler::GPUSampler(QString sysRoot, QString pciIdsPath, QObject* parent)
    : QObject(parent)
    , sysRoot_(std::move(sysRoot))
    , pciIdsPath_(std::move(pciIdsPath))
{
}

GPUSnapshot GPUSampler::applyRead(const Read& read)
{
    GPUSnapshot s;
    // The first GPU found and its name are kept for good. sample hands them to later reads, which
    // then skip the search and the name lookup.
    if (read.gpu && !gpu_) {
        gpu_ = read.gpu;
        name_ = read.name;
    }
    if (!read.gpu) {
        return s;
    }
    const auto& a = read.activity;
    s.coreDesc = read.name;
    if (!read.gpu->driver.isEmpty()) {
        s.renderer = gputexts::renderer(read.gpu->driver);
    }
    // memoryAvailable needs both a positive total and a usage figure; a total alone is still
    // shown.
    if (a.vramTotalBytes && *a.vramTotalBytes > 0) {
        s.vramTotalGB = static_cast<double>(*a.vramTotalBytes) / 1073741824.0;
        if (a.vramUsedBytes && *a.vramUsedBytes >= 0) {
            s.vramUsedGB = static_cast<double>(*a.vramUsedBytes) / 1073741824.0;
            s.memoryAvailable = true;
        }
    }
    // The residency share is taken on every read so its previous sample stays one read old.
    std::optional<double> residency;
    if (a.idleResidencyMs) {
        if (previousIdle_) {
            const double elapsed = read.monotonicMs - previousIdle_->second;
            // With 1000 ms elapsed and 750 ms more idle time, 250 ms were active, giving 25 %. An
            // idle rise of 1003 ms is cut to 1000 and gives 0 % instead of a negative active time,
            // which utilisationPercent would reject.
            const double idle = static_cast<double>(*a.idleResidencyMs - previousIdle_->first);
            // The counter and the clock are read a moment apart: idle may overshoot slightly.
            residency = utilisationPercent(elapsed - std::clamp(idle, 0.0, elapsed), elapsed);
        }
        previousIdle_ = std::make_pair(*a.idleResidencyMs, read.monotonicMs);
    } else if (a.suspended) {
        residency = 0.0; // asleep: idle, and the counter was not read
    }
    std::optional<double> util;
    // The driver's own busy figure wins; the residency share only fills in when that is missing or
    // not finite.
    if (a.busyPercent && std::isfinite(*a.busyPercent)) {
        util = *a.busyPercent;
    } else if (residency && std::isfinite(*residency)) {
        util = residency;
    }
    if (util) {
        s.util = std::clamp(*util, 0.0, 100.0);
        s.utilAvailable = true;
    }
    return s;
}

void GPUSampler::sample(MetricStore& store)
{
    const double now = store.monotonicNow();
    if (readInFlight_ || !absent_.due(now)) {
        return;
    }
    readInFlight_ = true;
    // The store may be destroyed before the read returns, so publish checks this guard before
    // writing to it.
    QPointer<MetricStore> storeGuard(&store);
    const QString root = sysRoot_;
    const QString pciIds = pciIdsPath_;
    const std::optional<platform::DrmGpu> known = gpu_;
    const QString knownName = name_;
    auto work = [root, pciIds, known, knownName]() {
        Read read;
        read.gpu = known ? known : platform::DrmGpuReader(root).primary();
        if (read.gpu) {
            read.name = knownName;
            if (!known) {
                read.name = platform::PciIdNames(pciIds).name(read.gpu->pciVendor, read.gpu->pciDevice);
                if (read.name.isEmpty()) read.name = read.gpu->driver;
            }
            read.activity = platform::DrmGpuReader::readActivity(*read.gpu);
        }
        // Stamped on the worker right after the counters are read, so a delay in delivering the
        // result does not stretch the span used for the idle share.
        read.monotonicMs = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        return read;
    };
    auto publish = [this, storeGuard, now](Read read) {
        readInFlight_ = false;
        if (read.gpu) {
            absent_.found();
        } else {
            absent_.absent(now);
        }
        const GPUSnapshot snapshot = applyRead(read);
        if (storeGuard) {
            storeGuard->setGpu(snapshot);
            // Without a utilisation figure no point is pushed, so the history does not show an
            // unknown value as 0 %.
            if (snapshot.utilAvailable) {
                storeGuard->push(HistoryKey::gpu, snapshot.util);
            }
        }
    };
    // The first read is waited for (briefly), so the first reading shows the GPU where there is one.
    samplerwork::runReadAwaitingTheFirst(this, firstReadStarted_, std::move(work), std::move(publish));
}

} // namespace kestrevane
