#pragma once
// What the kept events of the whole folder may hold, whatever its files hold within their own
// bounds: occurrences, characters of titles and places, and bytes of texts kept to read events
// again (about 18, 8 and 8 MiB). Past the first two, the files that take the most are left out
// (what they gave let go), as many as it takes, so that what stays is every other file whole,
// wherever it comes in the walk; this is worked out again at every read. Past the texts' bound an
// event keeps none, and is left out once its kept occurrences run out.
#include <QtGlobal>

#include <vector>

namespace kestrevane {

struct CalendarKeptBounds {
    long occurrences = 200000;
    qint64 textChars = 4'000'000;
    qint64 sourceBytes = 8 * 1024 * 1024;

    // What one file's kept events take.
    struct Take {
        long occurrences = 0;
        qint64 textChars = 0;
    };
    // Which of `takes` are left out (true), the largest takers first, until the rest fit.
    std::vector<bool> leftOut(const std::vector<Take>& takes) const;
};

} // namespace kestrevane
