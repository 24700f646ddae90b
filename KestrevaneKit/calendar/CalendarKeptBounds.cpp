#include "calendar/CalendarKeptBounds.h"

#include <algorithm>
#include <numeric>

namespace kestrevane {

std::vector<bool> CalendarKeptBounds::leftOut(const std::vector<Take>& takes) const {
    std::vector<bool> out(takes.size(), false);
    long totalOccurrences = 0;
    qint64 totalChars = 0;
    for (const Take& take : takes) {
        totalOccurrences += take.occurrences;
        totalChars += take.textChars;
    }
    if (totalOccurrences <= occurrences && totalChars <= textChars) {
        return out;
    }
    std::vector<std::size_t> byOccurrences(takes.size());
    std::iota(byOccurrences.begin(), byOccurrences.end(), std::size_t(0));
    std::vector<std::size_t> byChars = byOccurrences;
    std::stable_sort(byOccurrences.begin(), byOccurrences.end(),
                     [&](std::size_t a, std::size_t b) { return takes[a].occurrences > takes[b].occurrences; });
    std::stable_sort(byChars.begin(), byChars.end(),
                     [&](std::size_t a, std::size_t b) { return takes[a].textChars > takes[b].textChars; });
    std::size_t nextByOccurrences = 0;
    std::size_t nextByChars = 0;
    const auto leave = [&](std::size_t i) {
        out[i] = true;
        totalOccurrences -= takes[i].occurrences;
        totalChars -= takes[i].textChars;
    };
    while (totalOccurrences > occurrences || totalChars > textChars) {
        std::vector<std::size_t>& list = totalOccurrences > occurrences ? byOccurrences : byChars;
        std::size_t& next = totalOccurrences > occurrences ? nextByOccurrences : nextByChars;
        while (next < list.size() && out[list[next]]) {
            ++next;
        }
        if (next >= list.size()) {
            break;
        }
        leave(list[next]);
    }
    return out;
}

} // namespace kestrevane
