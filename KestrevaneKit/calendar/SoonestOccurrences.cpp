/*
 * Keeps the soonest starts out of a stream while holding no more than a fixed number. The storage
 * begins as a sorted list and stays one while offers arrive in order; after an offer out of order
 * it is left unsorted, and it becomes a heap only when a full store must find its latest entry.
 * The three states share one vector, and reading the results sorts only when needed.
 */
#include "calendar/SoonestOccurrences.h"

#include <algorithm>

namespace kestrevane {

const SoonestOccurrences::Kept& SoonestOccurrences::latest() {
    if (!heap_ && !inOrder_) {
        std::make_heap(kept_.begin(), kept_.end(), sooner);
        heap_ = true;
    }
    return latestKept();
}

const SoonestOccurrences::Kept& SoonestOccurrences::latestKept() const {
    if (heap_) {
        return kept_.front();
    }
    if (inOrder_) {
        return kept_.back();
    }
    return *std::max_element(kept_.begin(), kept_.end(), sooner);
}

bool SoonestOccurrences::offer(CalendarOccurrence occurrence) {
    if (!occurrence.start) {
        return false;
    }
    Kept kept{std::move(occurrence), 0, offered_++};
    // The parameter has been moved from by now, so the start is read from the kept copy.
    kept.start = kept.occurrence.start->secondsSinceReference;
    if (kept_.size() < most_) {
        if (kept_.size() == 1) {
            kept_.reserve(most_);  // a second: room for them all at once (one alone stays small)
        }
        if (heap_) {
            kept_.push_back(std::move(kept));
            std::push_heap(kept_.begin(), kept_.end(), sooner);
        } else {
            inOrder_ = inOrder_ && (kept_.empty() || sooner(kept_.back(), kept));
            kept_.push_back(std::move(kept));
        }
        return true;
    }
    capped_ = true;
    // Zero capacity is tested first, as there would be no latest entry to look at. An equal start
    // loses to the one offered earlier.
    if (most_ == 0 || kept.start >= latest().start) {
        return false;
    }
    if (!heap_) {
        // In time order: the latest is the last, and the new one goes in its place.
        kept_.pop_back();
        // With 10, 20, 30 kept and 15 offered, 30 is gone by now and 15 goes in after 10, so the
        // list stays sorted.
        const auto at = std::upper_bound(kept_.begin(), kept_.end(), kept, sooner);
        kept_.insert(at, std::move(kept));
        return true;
    }
    // Moves the latest entry to the back, where the new one overwrites it before the heap is
    // restored.
    std::pop_heap(kept_.begin(), kept_.end(), sooner);
    kept_.back() = std::move(kept);
    std::push_heap(kept_.begin(), kept_.end(), sooner);
    return true;
}

std::optional<double> SoonestOccurrences::cappedFrom() const {
    if (!capped_ || kept_.empty()) {
        return std::nullopt;
    }
    return latestKept().start;
}

std::vector<double> SoonestOccurrences::starts() const {
    std::vector<double> out;
    out.reserve(kept_.size());
    for (const Kept& k : kept_) {
        out.push_back(k.start);
    }
    if (!inOrder_ || heap_) {
        std::sort(out.begin(), out.end());
    }
    return out;
}

std::vector<CalendarOccurrence> SoonestOccurrences::take() {
    if (!inOrder_ || heap_) {
        std::sort(kept_.begin(), kept_.end(), sooner);
    }
    std::vector<CalendarOccurrence> out;
    out.reserve(kept_.size());
    for (Kept& k : kept_) {
        out.push_back(std::move(k.occurrence));
    }
    kept_.clear();
    inOrder_ = true;
    heap_ = false;
    return out;
}

} // namespace kestrevane
