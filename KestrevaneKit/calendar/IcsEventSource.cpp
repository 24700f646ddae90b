/*
 * Writes one event of a parsed calendar as text that can be parsed alone. zoneComponentsOf indexes
 * the VTIMEZONEs by TZID; eventSource then writes the event and the rest of its series, gathers
 * the zone names they use on the way, and puts the matching zones ahead of them. The size is
 * checked as the text grows, and going over the limit gives an empty result, not a shortened one.
 */
#include "calendar/IcsEventSource.h"

#include "calendar/IcsTimeFields.h"

#include <set>

namespace kestrevane {

namespace {

// The zone names an event's times use: those of its start, end, added and left-out dates and the
// instance it replaces.
void addNamedZones(icalcomponent* event, std::set<QByteArray>& names) {
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                   ICAL_RECURRENCEID_PROPERTY}) {
        // This moves the event's own property iterator, so a caller must not be halfway through
        // walking the same event with it.
        for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
             p = icalcomponent_get_next_property(event, kind)) {
            if (const char* tzid = ics::tzidOf(p); tzid != nullptr && *tzid != '\0') {
                names.insert(QByteArray(tzid));
            }
        }
    }
}

// One component's calendar text.
QByteArray componentText(icalcomponent* component) {
    // The _r variant hands its buffer to the caller, so the text is copied into the QByteArray
    // before the buffer is freed.
    char* text = icalcomponent_as_ical_string_r(component);
    QByteArray bytes = text == nullptr ? QByteArray() : QByteArray(text);
    icalmemory_free_buffer(text);
    return bytes;
}

} // namespace

// The map points at the calendar's own components, so it must not be used after the calendar is
// freed.
ZoneComponents zoneComponentsOf(icalcomponent* calendar) {
    ZoneComponents zones;
    // libical's own iterators of `calendar` are the reader's: walked here with iterators of their own.
    for (icalcompiter at = icalcomponent_begin_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         icalcompiter_deref(&at) != nullptr; icalcompiter_next(&at)) {
        icalcomponent* zone = icalcompiter_deref(&at);
        icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char* tzid = id == nullptr ? nullptr : icalproperty_get_tzid(id);
        if (tzid != nullptr) {
            // Of several VTIMEZONEs with one TZID, the first is kept.
            zones.try_emplace(QByteArray(tzid), zone);
        }
    }
    return zones;
}

QByteArray eventSource(icalcomponent* event, const std::vector<icalcomponent*>& others, const ZoneComponents& zones,
                       qsizetype most) {
    static const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrevane//calendar event//EN\r\n";
    static const QByteArray tail = "END:VCALENDAR\r\n";
    qsizetype size = head.size() + tail.size();
    if (size > most) {
        return {};
    }
    QByteArray events;
    std::set<QByteArray> named;
    const auto add = [&](icalcomponent* part) {
        addNamedZones(part, named);
        events += componentText(part);
        // Checked after the text is made, so the work can overshoot the limit by one component.
        return size + events.size() <= most;
    };
    if (!add(event)) {
        return {};
    }
    for (icalcomponent* other : others) {
        // The list may hold the event itself, which is already written.
        if (other != event && !add(other)) {
            return {};
        }
    }
    QByteArray zoneTexts;
    for (const QByteArray& name : named) {
        if (auto zone = zones.find(name); zone != zones.end()) {
            zoneTexts += componentText(zone->second);
            if (size + events.size() + zoneTexts.size() > most) {
                return {};
            }
        }
    }
    return head + zoneTexts + events + tail;
}

} // namespace kestrevane
