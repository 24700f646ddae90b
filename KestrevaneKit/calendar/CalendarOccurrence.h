#pragma once
// One occurrence of a calendar event inside the reading window, as the reader hands it on.
#include "core/Date.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kestrevane {

struct CalendarOccurrence {
    QString title;
    QString location;
    std::optional<Date> start;
    std::optional<Date> end;  // absent for a timed event with neither an end nor a duration
    bool isAllDay = false;
    // The event (a series and its instances) it is an occurrence of, within its folder; 0: unknown.
    quint64 series = 0;

    friend bool operator==(const CalendarOccurrence&, const CalendarOccurrence&) = default;
};

} // namespace kestrevane
