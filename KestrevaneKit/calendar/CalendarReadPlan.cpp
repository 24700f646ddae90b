#include "calendar/CalendarReadPlan.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace kestrevane {

qint64 CalendarReadPlan::slice(const Slices& slices, const Candidate& candidate, qint64 mostNs) {
    const long double first = static_cast<long double>(slices.baseNs) +
                              static_cast<long double>(slices.perMiBNs) *
                                  static_cast<long double>(std::max<qint64>(0, candidate.bytes)) / (1024.0L * 1024.0L);
    long double wanted = first;
    if (candidate.standing == Standing::known && candidate.costNs > 0 && candidate.costNs != unknownCost) {
        wanted = std::max(first, static_cast<long double>(candidate.costNs) * slices.knownFactor);
    }
    return static_cast<qint64>(std::min(wanted, static_cast<long double>(std::max<qint64>(1, mostNs))));
}

qint64 CalendarReadPlan::retryMost(const Slices& slices, const Candidate& candidate, qint64 mostNs) {
    Candidate fresh = candidate;
    fresh.standing = Standing::fresh;
    return std::min(std::max<qint64>(1, mostNs), slice(slices, fresh, mostNs) * std::max(1, slices.retryFactor));
}

qint64 CalendarReadPlan::likelyCost(qint64 spentNs, int done, int events) {
    if (done <= 0 || events <= 0) {
        return unknownCost;
    }
    const long double share = std::min(1.0L, static_cast<long double>(done) / events);
    return static_cast<qint64>(std::min<long double>(static_cast<long double>(std::max<qint64>(1, spentNs)) / share,
                                                     static_cast<long double>(unknownCost / 2)));
}

qint64 CalendarReadPlan::nextTry(qint64 likelyNs, qint64 mostNs, qint64 availableNs) {
    const qint64 most = std::max<qint64>(1, mostNs);
    if (availableNs >= most) {
        return most;
    }
    if (likelyNs == unknownCost) {
        return 0;  // nothing known of it: it waits for all it may get
    }
    // With room: half as much again, and a little more for a small file.
    const long double wanted = static_cast<long double>(likelyNs) * 1.5L + 5'000'000.0L;
    return availableNs > 0 && static_cast<long double>(availableNs) >= wanted ? availableNs : 0;
}

std::vector<std::size_t> CalendarReadPlan::order(const std::vector<Candidate>& candidates) {
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    const auto key = [&candidates](std::size_t i) {
        const Candidate& c = candidates[i];
        switch (c.standing) {
        case Standing::known:
            return std::tuple(0, c.sinceNs, qint64(0), c.tieKey);
        case Standing::fresh:
            return std::tuple(1, -c.bytes, qint64(0), c.tieKey);
        case Standing::cut:
            break;
        }
        return std::tuple(2, c.costNs, c.bytes, c.tieKey);
    };
    std::stable_sort(order.begin(), order.end(), [&key](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

} // namespace kestrevane
