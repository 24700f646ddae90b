#pragma once
// An event's start, length and what its occurrences show (title, place, all day or not).
#include "calendar/CalendarOccurrence.h"
#include "calendar/IcsCalendarZones.h"

#include <libical/ical.h>

#include <optional>

namespace kestrevane {

struct IcsEventTimes {
    icaltimetype dtstart{};
    TimeBasis basis;
    Date start;
    std::optional<double> length;  // none: a timed event with neither an end nor a duration
    CalendarOccurrence base;       // what each occurrence shows, without its times
};

// The times of an event with a DTSTART that is a date at all; nothing otherwise. Its length is
// DTEND less DTSTART, else its DURATION, else a day for a date and none for a time. A floating
// DTEND of a start in a zone is a wall time of that zone, and a time as the end of a date is the
// day it falls on (the next when it is past midnight): RFC 5545 wants both of one kind, and
// writers that mix them mean so.
std::optional<IcsEventTimes> eventTimes(icalcomponent* event, IcsCalendarZones& zones);

} // namespace kestrevane
