#include "calendar/CalendarReadPlan.h"

#include <algorithm>
#include <bit>
#include <map>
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

qint64 CalendarReadPlan::nextTry(qint64 likelyNs, qint64 mostNs, qint64 availableNs, qint64 lastSliceNs) {
    const qint64 most = std::max<qint64>(1, mostNs);
    if (availableNs >= most) {
        return most;
    }
    if (availableNs <= 0) {
        return 0;
    }
    if (likelyNs == unknownCost) {
        // Nothing known of how far it got (a costly file, or a plain one cut while libical parsed
        // it): a quarter more than its last slice at least, and no more than twice it, so a costly
        // file's tries grow to all it may get in a few steps while a plain one is read at its next.
        const long double least = std::min<long double>(most, static_cast<long double>(lastSliceNs) * 1.25L);
        if (static_cast<long double>(availableNs) < least) {
            return 0;
        }
        return std::min<qint64>(availableNs, std::max<qint64>(1, lastSliceNs) * 2);
    }
    // With room: half as much again, and a little more for a small file.
    const long double wanted = static_cast<long double>(likelyNs) * 1.5L + 5'000'000.0L;
    return static_cast<long double>(availableNs) >= wanted ? availableNs : 0;
}

std::vector<std::size_t> CalendarReadPlan::order(const std::vector<Candidate>& candidates) {
    // Files not tried yet: one of each size class (powers of two) in turn, smaller classes first in
    // each turn, the largest of a class first, so that neither the few large files nor the many
    // small ones of a folder stand before all the others.
    std::vector<int> turn(candidates.size(), 0);
    {
        std::map<int, std::vector<std::size_t>> classes;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].standing == Standing::fresh) {
                classes[std::bit_width(static_cast<quint64>(std::max<qint64>(0, candidates[i].bytes)))].push_back(i);
            }
        }
        for (auto& [sizeClass, members] : classes) {
            std::stable_sort(members.begin(), members.end(), [&candidates](std::size_t a, std::size_t b) {
                return std::pair(-candidates[a].bytes, candidates[a].tieKey) < std::pair(-candidates[b].bytes, candidates[b].tieKey);
            });
            for (std::size_t k = 0; k < members.size(); ++k) {
                turn[members[k]] = int(k);
            }
        }
    }
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    const auto key = [&candidates, &turn](std::size_t i) {
        const Candidate& c = candidates[i];
        switch (c.standing) {
        case Standing::known:
            return std::tuple(0, c.sinceNs, qint64(0), c.tieKey);
        case Standing::fresh:
            return std::tuple(1, qint64(turn[i]), c.bytes, c.tieKey);
        case Standing::cut:
            break;
        }
        // Those whose likely cost is known by it, then the others, the largest first.
        return c.costNs == unknownCost ? std::tuple(3, -c.bytes, qint64(0), c.tieKey) : std::tuple(2, c.costNs, c.bytes, c.tieKey);
    };
    std::stable_sort(order.begin(), order.end(), [&key](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return order;
}

} // namespace kestrevane
