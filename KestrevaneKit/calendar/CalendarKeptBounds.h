#pragma once
// What the kept events of the whole folder may hold, whatever its files hold within their own
// bounds: occurrences, characters of titles and places, and bytes of texts kept to read events
// again. Past the first two, the latest occurrences go, from whichever files they come: what is kept
// is the soonest of every file, so a file is never left out for its size or its place in the walk,
// and the events the panel lists (the soonest) are always among those kept. Past the texts' bound an
// event keeps none, and is read again with its file once its kept occurrences run out.
#include <QtGlobal>

#include <limits>
#include <vector>

namespace kestrevane {

struct CalendarKeptBounds {
    long occurrences = 100000;
    qint64 textChars = 4'000'000;
    qint64 sourceBytes = 8 * 1024 * 1024;

    // One kept occurrence: its start, and the characters of title and place it brings (an event's
    // occurrences share their texts, so only its first counts them).
    struct Item {
        double start = 0;
        qint64 textChars = 0;
    };
    static constexpr double none = std::numeric_limits<double>::infinity();
    // The start from which occurrences go so that the rest fit (every one starting at or after it);
    // `none` when all fit.
    double cutFrom(std::vector<Item> items) const;
};

} // namespace kestrevane
