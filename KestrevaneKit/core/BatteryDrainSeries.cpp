/*
 * Collects charge readings while the battery drains and turns them into chart points, a vertical
 * range and a duration text. Each update extends, holds or clears the series, and isRunningDown
 * and resampled read the state it leaves. update and reset change each date together with its
 * monotonic stamp.
 */
#include "core/BatteryDrainSeries.h"

#include "core/CoreTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

void BatteryDrain::reset() {
    charges.clear();
    startedAt.reset();
    lastSampleAt.reset();
    lastRunningDownAt.reset();
    startedAtMono_.reset();
    lastSampleAtMono_.reset();
    lastRunningDownAtMono_.reset();
}

void BatteryDrain::update(const BatterySnapshot& battery, const Date& now, double mono) {
    if (!battery.present || !std::isfinite(battery.chargePct)) {
        if (startedAt) {
            reset();
        }
        return;
    }
    // With an unknown power source, only the discharging flag can make this true.
    const bool runningDown =
        battery.discharging || (battery.isOnBatteryPower.value_or(false) && !battery.isCharging);
    if (runningDown) {
        const double charge = std::clamp(battery.chargePct, 0.0, 100.0);
        // After a rise of 2 points the old run no longer describes this drain: from 50, a reading
        // of 51.9 continues it and 52 restarts it. The tick then carries on and becomes the first
        // sample of the new series.
        if (!charges.empty() && charge >= charges.back() + restartRise) {
            reset();
        }
        // This must run before the stamp is overwritten below, or the gap would always be zero.
        if (lastRunningDownAtMono_ && mono - *lastRunningDownAtMono_ > restartGapSeconds) {
            reset();
        }
        lastRunningDownAt = now;
        lastRunningDownAtMono_ = mono;
        if (!startedAt) {
            startedAt = now;
            startedAtMono_ = mono;
        }
        // The running-down stamps are already renewed here, so a tick that comes too early for a
        // sample still keeps the run alive.
        if (lastSampleAtMono_ && mono - *lastSampleAtMono_ < minimumSpacingSeconds) {
            return;
        }
        charges.push_back(charge);
        lastSampleAt = now;
        lastSampleAtMono_ = mono;
        if (charges.size() > capacity) {
            charges.erase(charges.begin(), charges.end() - static_cast<std::ptrdiff_t>(capacity));
        }
        return;
    }
    if (!startedAt) {
        return;
    }
    // A short interruption, up to and including 20 seconds, keeps the series.
    if (lastRunningDownAtMono_ && mono - *lastRunningDownAtMono_ <= graceSeconds) {
        return;
    }
    reset();
}

bool BatteryDrain::isRunningDown(const BatterySnapshot& battery) const {
    if (!battery.present) {
        return false;
    }
    if (battery.isOnBatteryPower.value_or(false)) {
        return battery.discharging || !battery.isCharging;
    }
    if (!startedAt || !lastRunningDownAt || !startedAtMono_ || !lastRunningDownAtMono_) {
        return false;
    }
    // One tick gives a span of 0, so a single reading is not enough.
    return *lastRunningDownAtMono_ - *startedAtMono_ >= runningDownSpanSeconds;
}

std::vector<double> BatteryDrain::resampled(int count, double current) const {
    if (count < 1) {
        return {};
    }
    std::vector<double> values;
    values.reserve(charges.size() + 1);
    for (double value : charges) {
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    if (std::isfinite(current)) {
        values.push_back(current);
    }
    const auto n = static_cast<long long>(values.size());
    const auto k = static_cast<long long>(count);
    if (k >= n) {
        return values;
    }
    std::vector<double> points;
    points.reserve(static_cast<std::size_t>(k));
    for (long long i = 0; i < k; ++i) {
        // Integer bounds spread the remainder: 10 values in 4 buckets split at 0, 2, 5, 7 and 10.
        const long long lo = i * n / k;
        const long long hi = std::max(lo + 1, (i + 1) * n / k);
        double sum = 0;
        for (long long j = lo; j < hi; ++j) {
            sum += values[static_cast<std::size_t>(j)];
        }
        points.push_back(sum / static_cast<double>(hi - lo));
    }
    return points;
}

std::optional<QString> BatteryDrain::durationText(double minutes) {
    if (!std::isfinite(minutes) || minutes < 0) {
        return std::nullopt;
    }
    // Large enough values would not fit an integer; the hours are capped at 99 anyway.
    const double rounded = std::round(std::min(minutes, 1.0e12));
    // Rounding comes before the split, so 59.6 minutes becomes 1 hour 0 instead of 60 minutes.
    const auto m = static_cast<long long>(rounded);
    if (m < 60) {
        return coretexts::minutesOnly(m);
    }
    const long long hours = std::min(m / 60, 99LL);
    return coretexts::hoursAndMinutes(hours, m % 60);
}

std::pair<double, double> BatteryDrain::chartRange(const std::vector<double>& values) {
    double minimum = 0;
    double maximum = 0;
    bool any = false;
    for (double value : values) {
        if (!std::isfinite(value)) {
            continue;
        }
        minimum = any ? std::min(minimum, value) : value;
        maximum = any ? std::max(maximum, value) : value;
        any = true;
    }
    if (!any) {
        return {0, 100};
    }
    // Values from 95 to 98 give 78 to 98; values from 3 to 5 give 0 to 20.
    const double lo = std::max(0.0, std::min(minimum - 2, maximum - 20));
    const double hi = std::max(maximum, lo + 20);
    return {lo, hi};
}

} // namespace kestrevane
