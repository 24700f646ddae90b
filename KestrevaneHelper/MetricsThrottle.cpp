/*
 * Keeps the last record with the time its request began, and asks the source again once that age
 * reaches the interval.
 */
#include "MetricsThrottle.h"

#include <utility>

namespace kestrevane {

MetricsThrottle::MetricsThrottle(MetricsSource& source, HelperClock clock, double minimumInterval)
    : source_(source), clock_(std::move(clock)), minimumInterval_(minimumInterval) {}

HelperMetrics MetricsThrottle::sample() {
    const double now = clock_.monotonicSeconds();
    // Reuse leaves lastSampleTime_ alone, so steady polling cannot postpone the next sample.
    if (last_ && now - lastSampleTime_ < minimumInterval_) {
        return *last_;
    }
    last_ = source_.sample(clock_.wallSeconds());
    lastSampleTime_ = now;
    return *last_;
}

} // namespace kestrevane
