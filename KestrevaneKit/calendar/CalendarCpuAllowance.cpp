#include "calendar/CalendarCpuAllowance.h"

#include <algorithm>

namespace kestrevane {

CalendarCpuAllowance::CalendarCpuAllowance(Rate rate, std::function<qint64()> clockNs)
    : rate_(rate), clockNs_(std::move(clockNs)), tokensNs_(rate.burstNs), filledAtNs_(clockNs_()) {}

void CalendarCpuAllowance::fill() {
    const qint64 now = clockNs_();
    const qint64 elapsed = now - filledAtNs_;
    if (tokensNs_ >= rate_.burstNs || elapsed < 0) {
        filledAtNs_ = now;  // full: time spent so adds nothing later
        return;
    }
    if (elapsed == 0 || rate_.refillPeriodNs <= 0) {
        return;
    }
    // Whole nanoseconds of refill only; the remainder of the elapsed time is carried to the next fill.
    const long double added = static_cast<long double>(elapsed) * rate_.refillNs / rate_.refillPeriodNs;
    const qint64 whole = static_cast<qint64>(std::min<long double>(added, static_cast<long double>(rate_.burstNs) * 2));
    if (whole <= 0) {
        return;
    }
    tokensNs_ = std::min(rate_.burstNs, tokensNs_ + whole);
    filledAtNs_ = now;
}

qint64 CalendarCpuAllowance::availableNs() {
    fill();
    return tokensNs_;
}

void CalendarCpuAllowance::grant(qint64 ns) {
    fill();
    tokensNs_ += std::max<qint64>(0, ns);
}

void CalendarCpuAllowance::charge(qint64 ns) {
    fill();
    // A debt is kept to at most one burst, so that a clock or a measure gone wrong cannot stop the
    // calendar for good.
    tokensNs_ = std::max(-rate_.burstNs, tokensNs_ - std::max<qint64>(0, ns));
}

} // namespace kestrevane
