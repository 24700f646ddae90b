/*
 * Finds the start time at which the soonest occurrences stop fitting within either limit, or gives
 * `none`.
 */
#include "calendar/CalendarKeptBounds.h"

#include <algorithm>

namespace kestrevane {

double CalendarKeptBounds::cutFrom(std::vector<Item> items) const {
    long count = 0;
    qint64 chars = 0;
    for (const Item& item : items) {
        ++count;
        chars += item.textChars;
    }
    if (count <= occurrences && chars <= textChars) {
        return none;
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.start < b.start; });
    count = 0;
    chars = 0;
    for (const Item& item : items) {
        // With `occurrences` 2 and starts 10, 20, 20, the third does not fit and 20 is returned,
        // so the second goes too.
        if (count + 1 > occurrences || chars + item.textChars > textChars) {
            return item.start;
        }
        ++count;
        chars += item.textChars;
    }
    return none;
}

} // namespace kestrevane
