#pragma once
// Samples the source at most once per interval on the monotonic clock; requests that come sooner
// get the previous record unchanged. Main thread only.
#include "HelperClock.h"

#include "contract/MetricsSource.h"

#include <optional>

namespace kestrevane {

class MetricsThrottle {
public:
    static constexpr double defaultInterval = 0.4;

    MetricsThrottle(MetricsSource& source, HelperClock clock, double minimumInterval = defaultInterval);

    HelperMetrics sample();

private:
    MetricsSource& source_;
    HelperClock clock_;
    double minimumInterval_;
    std::optional<HelperMetrics> last_;
    double lastSampleTime_ = 0;
};

} // namespace kestrevane
