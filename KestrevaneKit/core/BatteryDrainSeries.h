#pragma once
// A short in-memory series of the internal battery's charge while it runs down: the drain chart
// of the battery item and the test whether the battery counts as running down. Never saved.
#include "core/BatterySnapshot.h"
#include "core/Date.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kestrevane {

struct BatteryDrain {
    static constexpr double minimumSpacingSeconds = 60;
    static constexpr std::size_t capacity = 180;
    static constexpr double restartRise = 2;
    static constexpr double restartGapSeconds = 900;
    static constexpr double graceSeconds = 20;
    static constexpr double runningDownSpanSeconds = 20;

    std::vector<double> charges; // percent, oldest first, at most one per 60 s, at most 180
    std::optional<Date> startedAt;
    std::optional<Date> lastSampleAt;
    std::optional<Date> lastRunningDownAt;

    // Equal when the charges and the three dates are equal. The monotonic stamps below move in
    // step with the dates and take no part.
    friend bool operator==(const BatteryDrain& a, const BatteryDrain& b) {
        return a.charges == b.charges && a.startedAt == b.startedAt && a.lastSampleAt == b.lastSampleAt &&
               a.lastRunningDownAt == b.lastRunningDownAt;
    }

    // One tick. `now` stamps the series; elapsed time (spacing, gap, grace) is measured on
    // `monotonicSeconds`, so setting the wall clock back neither stalls nor restarts the series.
    void update(const BatterySnapshot& battery, const Date& now, double monotonicSeconds);
    // The same with the wall clock standing in for the monotonic one.
    void update(const BatterySnapshot& battery, const Date& now) {
        update(battery, now, now.secondsSinceReference);
    }

    // Whether the views show the battery as running down.
    bool isRunningDown(const BatterySnapshot& battery) const;

    // The chart's points: the charges followed by the live charge, averaged into `count` buckets
    // when there are more values than that.
    std::vector<double> resampled(int count, double current) const;

    // "45m", "2h05" (hours capped at 99); nothing for a negative or non-finite value.
    static std::optional<QString> durationText(double minutes);

    // The chart's vertical range: never below 0, at least 20 points tall.
    static std::pair<double, double> chartRange(const std::vector<double>& values);

private:
    void reset();

    std::optional<double> startedAtMono_;
    std::optional<double> lastSampleAtMono_;
    std::optional<double> lastRunningDownAtMono_;
};

} // namespace kestrevane
