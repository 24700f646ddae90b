#pragma once
// The soonest occurrences of one event, at most a set number of them, offered in any order: its
// rules' starts, its added dates and periods as they come in the file. Once more are offered than
// are kept, it is capped: no occurrence before the last one kept was left out. Offered in time order
// (one rule's starts), they are kept as they come; only an occurrence out of order makes them a heap.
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

    bool empty() const { return kept_.empty(); }
    std::size_t size() const { return kept_.size(); }
    // When an occurrence was left out: the start of the last one kept.
    std::optional<double> cappedFrom() const;
    // The starts kept, in time order.
    std::vector<double> starts() const;
    // The occurrences kept, in time order (of equal starts, in the order offered); none are left.
    std::vector<CalendarOccurrence> take();

private:
    struct Kept {
        CalendarOccurrence occurrence;
        double start = 0;
        std::size_t order = 0;  // offered as the how-manieth
    };
    static bool sooner(const Kept& a, const Kept& b) { return a.start != b.start ? a.start < b.start : a.order < b.order; }
    // The latest kept (the heap's top once it is one).
    const Kept& latest();
    const Kept& latestKept() const;

    std::size_t most_;
    std::size_t offered_ = 0;
    bool capped_ = false;
    bool inOrder_ = true;  // kept_ is in time order
    bool heap_ = false;    // kept_ is a heap, the latest on top
    std::vector<Kept> kept_;
};

} // namespace kestrevane
