#include "calendar/CalendarReadPlan.h"

#include <algorithm>
#include <bit>
#include <map>

namespace kestrevane {

qint64 CalendarReadPlan::slice(const Slices& slices, qint64 bytes, int tries, qint64 mostNs) {
    if (tries > 0) {
        return mostNs;
    }
    const long double first = static_cast<long double>(slices.baseNs) +
                              static_cast<long double>(slices.perMiBNs) *
                                  static_cast<long double>(std::max<qint64>(0, bytes)) / (1024.0L * 1024.0L);
    return static_cast<qint64>(std::min(first, static_cast<long double>(mostNs)));
}

std::vector<std::size_t> CalendarReadPlan::order(const std::vector<Candidate>& candidates) {
    // By tries, fewest first; within the same tries, by size class taken in turn (smaller classes
    // first in each turn), each class in walk order.
    std::map<int, std::map<int, std::vector<std::size_t>>> groups;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int sizeClass = std::bit_width(static_cast<quint64>(std::max<qint64>(0, candidates[i].bytes)));
        groups[std::max(0, candidates[i].tries)][sizeClass].push_back(i);
    }
    std::vector<std::size_t> order;
    order.reserve(candidates.size());
    for (const auto& [tries, classes] : groups) {
        std::size_t left = 0;
        for (const auto& [sizeClass, members] : classes) {
            left += members.size();
        }
        for (std::size_t turn = 0; left > 0; ++turn) {
            for (const auto& [sizeClass, members] : classes) {
                if (turn < members.size()) {
                    order.push_back(members[turn]);
                    --left;
                }
            }
        }
    }
    return order;
}

} // namespace kestrevane
