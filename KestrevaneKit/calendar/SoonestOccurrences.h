#pragma once
// The soonest occurrences of one event, at most a set number of them, offered in any order: its
// rules' starts, its added dates and periods as they come in the file. Once more are offered than
// are kept, it is capped: no occurrence before the last one kept was left out.
#include "calendar/CalendarOccurrence.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrevane {

class SoonestOccurrences {
public:
    explicit SoonestOccurrences(std::size_t most) : most_(most) {}

    // Keeps `occurrence` when it is among the soonest so far; false when it is not (it starts no
    // sooner than every one kept, and they are as many as are kept).
    bool offer(CalendarOccurrence occurrence);
    // Whether an occurrence starting at `start` would be left out.
    bool wouldLeaveOut(double start) const;

    bool empty() const { return kept_.empty(); }
    std::size_t size() const { return kept_.size(); }
    // When an occurrence was left out: the start of the last one kept.
    std::optional<double> cappedFrom() const;
    // The occurrences kept, in time order (of equal starts, in the order offered).
    std::vector<CalendarOccurrence> sorted() const;

private:
    struct Kept {
        CalendarOccurrence occurrence;
        std::size_t order = 0;  // offered as the how-manieth
    };
    static bool later(const Kept& a, const Kept& b);

    std::size_t most_;
    std::size_t offered_ = 0;
    bool capped_ = false;
    std::vector<Kept> kept_;  // a heap, the latest on top
};

} // namespace kestrevane
