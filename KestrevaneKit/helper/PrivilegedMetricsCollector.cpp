#include "helper/PrivilegedMetricsCollector.h"

#include "helper/HelperTexts.h"
#include "helper/PrivilegedMetricsCollectorConversion.h"
#include "samplers/SensorsSamplerWork.h"

#include <QThreadPool>

#include <initializer_list>

namespace kestrevane {

PrivilegedMetricsCollector::PrivilegedMetricsCollector(bool includeNowPlaying, PrivilegedMetricsCollectorSources sources)
    : clock_(sources.clock ? std::move(sources.clock) : Clock::system()),
      store_(clock_->now(), nullptr),
      disk_(sources.root),
      battery_(sources.sysRoot),
      sensors_(sources.sysRoot, clock_),
      gpu_(sources.sysRoot, sources.pciIdsPath),
      includesNowPlaying_(includeNowPlaying) {
    // No media source answers here: nothing playing is known and nothing is available.
    store_.setNowPlaying(NowPlayingSnapshot::unavailable());
}

PrivilegedMetricsCollector::~PrivilegedMetricsCollector() = default;

HelperMetrics PrivilegedMetricsCollector::sample(double now) {
    // A microsecond of slack so that a request 0.4 s later is not served the old record because
    // of how the clock's seconds round.
    constexpr double slack = 1e-6;
    const double monotonic = clock_->monotonicSeconds();
    if (lastMetrics_ && monotonic - lastSampleTime_ < minimumSampleInterval - slack) {
        return *lastMetrics_;
    }
    // Each sampler is handed the monotonic time at which it runs; the disk rates are measured
    // against it.
    for (Sampler* sampler : std::initializer_list<Sampler*>{&disk_, &battery_, &sensors_, &gpu_}) {
        store_.setMonotonicNow(clock_->monotonicSeconds());
        sampler->sample(store_);
    }

    HelperMetrics metrics = helperMetrics(store_, now, includesNowPlaying_);
    lastMetrics_ = metrics;
    lastSampleTime_ = monotonic;
    return metrics;
}

HelperCommandResponse PrivilegedMetricsCollector::perform(const HelperCommand&) {
    // There is no media source to hand a command to, whether or not Now Playing was asked for.
    return HelperCommandResponse{
        false, HelperFailure{HelperFailure::Code::unavailable, QString::fromLatin1(helpertexts::nowPlayingDisabled)}};
}

void PrivilegedMetricsCollector::releaseMediaInterest() {
    // No media source polls, so there is no interest to drop.
}

void PrivilegedMetricsCollector::stop() {
    // The samplers' background reads end by themselves, and a result that arrives after the
    // collector is gone is dropped; but none may still be running when the process tears down its
    // application object and statics, so wait for them here.
    samplerwork::hardwarePool()->waitForDone();
    samplerwork::busPool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace kestrevane
