#include "calendar/SoonestOccurrences.h"

#include <algorithm>

namespace kestrevane {

bool SoonestOccurrences::later(const Kept& a, const Kept& b) {
    const double as = a.occurrence.start->secondsSinceReference;
    const double bs = b.occurrence.start->secondsSinceReference;
    return as != bs ? as < bs : a.order < b.order;
}

bool SoonestOccurrences::wouldLeaveOut(double start) const {
    return most_ == 0 || (kept_.size() >= most_ && start >= kept_.front().occurrence.start->secondsSinceReference);
}

bool SoonestOccurrences::offer(CalendarOccurrence occurrence) {
    if (!occurrence.start) {
        return false;
    }
    if (wouldLeaveOut(occurrence.start->secondsSinceReference)) {
        capped_ = true;
        return false;
    }
    if (kept_.size() >= most_) {
        std::pop_heap(kept_.begin(), kept_.end(), later);
        kept_.pop_back();
        capped_ = true;
    }
    kept_.push_back(Kept{std::move(occurrence), offered_++});
    std::push_heap(kept_.begin(), kept_.end(), later);
    return true;
}

std::optional<double> SoonestOccurrences::cappedFrom() const {
    if (!capped_ || kept_.empty()) {
        return std::nullopt;
    }
    return kept_.front().occurrence.start->secondsSinceReference;
}

std::vector<CalendarOccurrence> SoonestOccurrences::sorted() const {
    std::vector<Kept> inOrder = kept_;
    std::sort(inOrder.begin(), inOrder.end(), later);
    std::vector<CalendarOccurrence> out;
    out.reserve(inOrder.size());
    for (Kept& k : inOrder) {
        out.push_back(std::move(k.occurrence));
    }
    return out;
}

} // namespace kestrevane
