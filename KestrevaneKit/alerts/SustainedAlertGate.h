#pragma once
// The sustain and latch state of one alert rule (one kind, one window). A reading past the
// threshold starts a run; the run fires once it has lasted the rule's duration, and the gate then
// stays latched until the reading comes back past a hysteresis band. A missing reading or a gap
// of more than 10 s between readings restarts the run.
#include "core/Date.h"
#include "core/NotificationKind.h"

#include <optional>

namespace kestrevane {

struct SustainedAlertGate {
    // Readings further apart than this break the run (exactly this far keeps it).
    static constexpr double maxGapSeconds = 10;

    std::optional<Date> since;          // start of the current unbroken run past the threshold
    std::optional<Date> previousSample; // time of the previous reading
    bool latched = false;               // fired for this excursion

    // Feeds one reading taken at `now`; true when the alert should fire. No value, or one that is
    // not finite, restarts the run and leaves the latch alone.
    bool update(std::optional<double> value, Date now, double threshold, double durationSeconds,
                NotificationKind kind);
    // Forgets the run (the latch stays).
    void reset() {
        since.reset();
        previousSample.reset();
    }

    // The hysteresis band around a threshold: 5 % of it, at least 1.
    static double band(double threshold);

    friend bool operator==(const SustainedAlertGate&, const SustainedAlertGate&) = default;
};

} // namespace kestrevane
