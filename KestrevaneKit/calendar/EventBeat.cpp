#include "calendar/EventBeat.h"

#include <cmath>

namespace kestrevane {

std::optional<IcsEventResult> EventBeat::continued(const IcsEventResult& event, double windowStart, double windowEnd,
                                                   int most) {
    const double step = event.beatSeconds;
    if (!event.capped || !(step >= 1) || event.occurrences.empty() || !event.occurrences.back().start ||
        !std::isfinite(windowStart) || !std::isfinite(windowEnd) || most < 1) {
        return std::nullopt;
    }
    const CalendarOccurrence& model = event.occurrences.back();
    const bool timed = model.end.has_value();
    const double length = timed ? model.end->secondsSince(*model.start) : 0;
    const double anchor = event.cappedFrom;
    const auto overlaps = [&](double s) {
        return timed ? (s < windowEnd && s + length > windowStart) : (s < windowEnd && s >= windowStart);
    };
    // The first beat that reaches into the window (one or two more for a start on the window's edge),
    // not before the first kept start: the kept starts are known to be on the beat, earlier ones not.
    const double earliest = -std::round((anchor - event.occurrences.front().start->secondsSinceReference) / step);
    double k = std::max(earliest, std::ceil((windowStart - length - anchor) / step));
    for (int edge = 0; edge < 3 && !overlaps(anchor + k * step) && anchor + k * step < windowEnd; ++edge) {
        k += 1;
    }
    if (!event.beatEnds && anchor + k * step > event.beatUntil) {
        return std::nullopt;  // the beat is not known that far
    }
    IcsEventResult next = event;
    next.occurrences.clear();
    next.capped = false;
    next.cappedFrom = 0;
    for (double s = anchor + k * step; s < windowEnd && s <= event.beatUntil; s = anchor + (++k) * step) {
        if (!overlaps(s)) {
            continue;
        }
        if (static_cast<int>(next.occurrences.size()) >= most) {
            next.capped = true;
            break;
        }
        CalendarOccurrence occurrence = model;
        occurrence.start = Date{s};
        if (timed) {
            occurrence.end = Date{s + length};
        }
        next.occurrences.push_back(std::move(occurrence));
    }
    const double after = anchor + k * step;
    if (!next.capped && !event.beatEnds && after > event.beatUntil && after < windowEnd) {
        next.capped = true;  // more may follow past what the beat is known for: read it again then
    }
    if (next.capped) {
        next.cappedFrom = next.occurrences.empty() ? windowStart : next.occurrences.back().start->secondsSinceReference;
        if (after > event.beatUntil) {
            next.beatSeconds = 0;
        }
    }
    return next;
}

} // namespace kestrevane
