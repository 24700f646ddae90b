/*
 * Turns an event's DTSTART and its end into a start instant and a length in seconds. The order
 * matters: endOf reads the start's value and basis from the half-filled times, so eventTimes sets
 * both before calling it. An end that is missing or no plausible date comes back as none, and the
 * length then falls to DURATION or the all-day default.
 */
#include "calendar/IcsEventTimes.h"

#include "calendar/IcsSeriesIndex.h"
#include "calendar/IcsTimeFields.h"

#include <QDate>

#include <algorithm>

namespace kestrevane {

namespace {

using namespace ics;

std::optional<Date> endOf(icalcomponent* event, const IcsEventTimes& times, IcsCalendarZones& zones) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    icalvalue* value = property == nullptr ? nullptr : icalproperty_get_value(property);
    if (value == nullptr) {
        return std::nullopt;
    }
    const icaltimetype t = icalvalue_get_datetime(value);
    if (!plausible(t)) {
        return std::nullopt;
    }
    if (times.dtstart.is_date && !t.is_date) {
        QDate day(t.year, t.month, t.day);
        // For an all-day start, an end of 3 May 00:00 stays the start of 3 May, while 3 May 10:00
        // becomes the start of 4 May, so that 3 May is covered.
        if (t.hour != 0 || t.minute != 0 || t.second != 0) {
            day = day.addDays(1);
        }
        return zones.local().instant(WallTime{day.year(), day.month(), day.day()});
    }
    if (t.is_date || icaltime_is_utc(t)) {
        return zones.instantOf(t, zones.basisOf(t, property));
    }
    const char* tzid = tzidOf(property);
    return zones.instantOf(t, tzid == nullptr || *tzid == '\0' ? times.basis : zones.basisOf(t, property));
}

} // namespace

std::optional<IcsEventTimes> eventTimes(icalcomponent* event, IcsCalendarZones& zones) {
    const auto dtstart = startOf(event);
    if (!dtstart) {
        return std::nullopt;
    }
    IcsEventTimes times;
    times.dtstart = dtstart->first;
    times.basis = zones.basisOf(times.dtstart, dtstart->second);
    times.start = zones.instantOf(times.dtstart, times.basis);
    const bool allDay = times.dtstart.is_date != 0;
    if (std::optional<Date> end = endOf(event, times, zones)) {
        // An end before the start gives a length of 0. The length is time elapsed between
        // instants, so an all-day event over a clock change can last 23 hours (82,800 seconds).
        times.length = std::max(0.0, end->secondsSince(times.start));
    } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(duration);
        if (!icaldurationtype_is_bad_duration(d)) {
            times.length = std::max(0.0, static_cast<double>(icaldurationtype_as_int(d)));
        }
    } else if (allDay) {
        times.length = 86400.0;
    }
    times.base.title = textOrEmpty(icalcomponent_get_summary(event));
    times.base.location = textOrEmpty(icalcomponent_get_location(event));
    times.base.isAllDay = allDay;
    return times;
}

} // namespace kestrevane
