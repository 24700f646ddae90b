#pragma once
// One occurrence of a calendar event inside the reading window, as the reader hands it on.
#include "core/Date.h"

#include <QString>
#include <optional>

namespace kestrevane {

struct CalendarOccurrence {
    QString title;
    QString location;
    std::optional<Date> start;
    std::optional<Date> end;  // absent for a timed event with neither an end nor a duration
    bool isAllDay = false;

    friend bool operator==(const CalendarOccurrence&, const CalendarOccurrence&) = default;
};

} // namespace kestrevane
