/*
 * Folds successive readings into one open period. A reading either extends that period by the step
 * since the previous one, or closes it through finish() and opens the next. runtimeEstimate()
 * reads the window that ingest() trims, so closing a period also restarts the estimate.
 */
#include "history/BatterySessionTracker.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

bool BatterySessionTracker::isValidReading(const BatterySnapshot& snapshot) {
    const double c = snapshot.chargePct;
    return snapshot.present && snapshot.isOnBatteryPower == true && !snapshot.isCharging && std::isfinite(c) &&
           c >= 0 && c <= 100;
}

std::optional<BatterySession> BatterySessionTracker::ingest(const BatterySnapshot& snapshot, const Date& now) {
    if (!isValidReading(snapshot) || !std::isfinite(now.secondsSinceReference)) {
        return finish();
    }
    const double c = snapshot.chargePct == 0 ? 0.0 : snapshot.chargePct;  // -0 counts as 0
    std::optional<BatterySession> closed;
    if (previous) {
        const double step = now.secondsSince(previous->date);
        const double drop = previous->charge - c;
        // A repeated timestamp ends the period too, while a step of exactly 10 s or a drop of
        // exactly 5 points still extends it.
        if (!(step > 0) || step > longestStepSeconds || drop < 0 || drop > largestDrop) {
            closed = finish();
        } else if (current) {
            current->activeSeconds += step;
            current->chargeUsed += drop;
            current->endCharge = c;
            current->endedAt = now;
        }
    }
    if (!current) {
        current = BatterySession{now, now, 0, 0, c, c};
    }
    previous = Reading{now, c};
    recent.push_back(Reading{now, c});
    // The reading just added has age 0, so the search stops at it at the latest and the window
    // keeps at least one entry.
    const auto stale = std::find_if(recent.begin(), recent.end(), [&](const Reading& reading) {
        return now.secondsSince(reading.date) <= recentWindowSeconds;
    });
    recent.erase(recent.begin(), stale);
    return closed;
}

std::optional<BatterySession> BatterySessionTracker::finish() {
    std::optional<BatterySession> taken = std::move(current);
    // A moved-from optional still holds a value, so it has to be reset explicitly.
    current.reset();
    previous.reset();
    recent.clear();
    if (taken && taken->activeSeconds >= shortestKeptSeconds) {
        return taken;
    }
    return std::nullopt;
}

std::optional<double> BatterySessionTracker::runtimeEstimate() const {
    if (recent.empty()) {
        return std::nullopt;
    }
    const Reading& first = recent.front();
    const Reading& last = recent.back();
    const double span = last.date.secondsSince(first.date);
    const double drop = first.charge - last.charge;
    if (span < estimateShortestSpanSeconds || drop < estimateSmallestDrop) {
        return std::nullopt;
    }
    // For example, 52 to 50 percent over 600 s gives 600 * (50 / 2) / 60 = 250 minutes.
    const double minutes = span * (last.charge / drop) / 60;
    if (!std::isfinite(minutes) || minutes <= 0 || minutes > estimateLargestMinutes) {
        return std::nullopt;
    }
    return minutes;
}

} // namespace kestrevane
