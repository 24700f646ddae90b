/*
 * Judges one reading at a time whether a breach has lasted long enough to alert. `update` clears
 * the latch but never sets it, so once the duration is reached it returns true on each further
 * breaching reading until its owner sets `latched`.
 */
#include "alerts/SustainedAlertGate.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

double SustainedAlertGate::band(double threshold) { return std::max(std::fabs(threshold) * 0.05, 1.0); }

bool SustainedAlertGate::update(std::optional<double> value, Date now, double threshold, double durationSeconds,
                                NotificationKind kind) {
    if (!value || !std::isfinite(*value)) {
        reset();
        return false;
    }
    if (previousSample) {
        const double gap = now.secondsSince(*previousSample);
        if (gap > maxGapSeconds || gap < 0) {
            since.reset();
        }
    }
    previousSample = now;
    const bool below = firesBelow(kind);
    const double margin = band(threshold);
    // For a threshold of 90 the band is 4.5: an alert firing upwards unlatches below 85.5, while
    // 87 only ends the run.
    if (below ? *value > threshold + margin : *value < threshold - margin) {
        latched = false;
    }
    const bool breach = below ? *value <= threshold : *value >= threshold;
    if (!breach) {
        since.reset();
        return false;
    }
    if (latched) {
        return false;
    }
    if (!since) {
        since = now;
    }
    return now.secondsSince(*since) >= durationSeconds;
}

} // namespace kestrevane
