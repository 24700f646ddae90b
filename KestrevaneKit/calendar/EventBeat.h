#pragma once
// A capped event whose starts keep a plain beat (IcsEventResult::beatSeconds) goes on without its
// calendar text: the starts after the kept ones are the last kept start plus whole beats.
#include "calendar/IcsEventReader.h"

#include <optional>

namespace kestrevane {

struct EventBeat {
    // `event`'s occurrences carried on along its beat for the window [windowStart, windowEnd): those
    // that overlap it (a timed event without an end: those that start in it), at most `most`, none
    // starting past the beat's last start. Still capped from its last one when more would follow in
    // the window; then without its beat when the beat was only known that far, so that the event is
    // read again. Nothing when the event is not capped, has no beat, or its beat, known only so far,
    // stops before the window.
    static std::optional<IcsEventResult> continued(const IcsEventResult& event, double windowStart, double windowEnd,
                                                   int most = IcsEventReader::maxOccurrencesPerEvent);
};

} // namespace kestrevane
