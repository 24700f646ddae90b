#pragma once
// What the helper executable samples: a private set of the disk, battery, sensors and GPU
// samplers writing into a store of its own, converted into the contract's HelperMetrics. A
// sample is kept for 0.4 s on the monotonic clock, so bursts of requests cost one real sample and
// a wall clock set back never freezes the served record.
//
// With Now Playing it runs a provider of its own, polling nothing until a client raises the media
// interest, and hands the media commands to it; without, its record says "not available" and every
// command is answered with the "unavailable" failure.
//
// Main thread only: the samplers hand their background results back to it.
#include "contract/MetricsSource.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "helper/PrivilegedMetricsCollectorSources.h"
#include "nowplaying/NowPlayingProvider.h"
#include "samplers/BatterySampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/SensorsSampler.h"

#include <optional>

namespace kestrevane {

class PrivilegedMetricsCollector final : public MetricsSource {
public:
    // Seconds during which the last record is returned instead of a new sample.
    static constexpr double minimumSampleInterval = 0.4;

    explicit PrivilegedMetricsCollector(bool includeNowPlaying,
                                        PrivilegedMetricsCollectorSources sources = PrivilegedMetricsCollectorSources{});
    ~PrivilegedMetricsCollector() override;
    PrivilegedMetricsCollector(const PrivilegedMetricsCollector&) = delete;
    PrivilegedMetricsCollector& operator=(const PrivilegedMetricsCollector&) = delete;

    // A new record stamped `now` (seconds since 1970), or the last one unchanged when it is less
    // than 0.4 s old on the monotonic clock.
    HelperMetrics sample(double now) override;
    HelperCommandResponse perform(const HelperCommand& command) override;
    void releaseMediaInterest() override;
    void stop() override;

    bool includesNowPlaying() const { return includesNowPlaying_; }
    const NowPlayingProvider& nowPlaying() const { return nowPlaying_; }
    // The store the samplers write into; read-only for everybody else.
    const MetricStore& store() const { return store_; }

private:
    std::shared_ptr<const Clock> clock_;
    MetricStore store_;
    AppState appState_{false};  // never saved; the state a media source would be started with
    DiskSampler disk_;
    BatterySampler battery_;
    SensorsSampler sensors_;
    GPUSampler gpu_;
    NowPlayingProvider nowPlaying_;
    bool includesNowPlaying_;
    std::optional<HelperMetrics> lastMetrics_;
    double lastSampleTime_ = 0;  // monotonic seconds of lastMetrics_
};

} // namespace kestrevane
