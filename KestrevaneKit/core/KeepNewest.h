#pragma once
// Trimming a time-ordered list to its newest entries.
#include <cstddef>
#include <vector>

namespace kestrevane {

// Keeps the newest `limit` entries of `rows` (drops from the front).
template <typename T>
void keepNewest(std::vector<T>& rows, std::size_t limit) {
    if (rows.size() > limit) {
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows.size() - limit));
    }
}

} // namespace kestrevane
