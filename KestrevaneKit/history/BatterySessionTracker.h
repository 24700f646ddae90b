#pragma once
// Turns the battery readings of the sampling ticks into unplugged periods. Charging, external
// power, a missing battery, a gap of more than 10 s between readings (sleep), a clock that went
// back, any rise of the charge and a drop of more than 5 points between two readings end a period.
// The valid readings of the last 900 s give the runtime estimate.
#include "core/BatterySnapshot.h"
#include "core/Date.h"
#include "history/BatterySession.h"

#include <optional>
#include <vector>

namespace kestrevane {

struct BatterySessionTracker {
    struct Reading {
        Date date;
        double charge = 0;
        friend bool operator==(const Reading&, const Reading&) = default;
    };

    static constexpr double longestStepSeconds = 10;
    static constexpr double largestDrop = 5;
    static constexpr double shortestKeptSeconds = 60;
    static constexpr double recentWindowSeconds = 900;
    static constexpr double estimateShortestSpanSeconds = 300;
    static constexpr double estimateSmallestDrop = 1;
    static constexpr double estimateLargestMinutes = 2880;

    std::optional<BatterySession> current;  // the open period
    std::optional<Reading> previous;        // the last valid reading
    std::vector<Reading> recent;            // valid readings of the last 900 s, oldest first

    // On battery power, not charging, with a finite charge from 0 to 100 (no clamping).
    static bool isValidReading(const BatterySnapshot& snapshot);

    // Feeds one tick's reading; returns a period that has just ended and is worth keeping. A
    // reading that ends a period by a gap or a change of charge starts the next one at once.
    std::optional<BatterySession> ingest(const BatterySnapshot& snapshot, const Date& now);
    // Closes the open period and forgets the readings; returns it when it lasted 60 s or more.
    std::optional<BatterySession> finish();
    // Minutes of runtime left at the discharge rate of the recent readings; none until they span
    // 300 s with a drop of at least one point, or when the result is not in (0, 2880].
    std::optional<double> runtimeEstimate() const;

    friend bool operator==(const BatterySessionTracker&, const BatterySessionTracker&) = default;
};

} // namespace kestrevane
