#pragma once
// Small helpers over libical's values that the calendar reader's parts share: a time's fields as a
// wall time and as numbers that sort like it, whether a time is a date at all, the properties of
// one kind, and what a rule finer than a day steps by.
#include "calendar/ZoneClock.h"

#include <libical/ical.h>

#include <QString>

#include <vector>

namespace kestrevane::ics {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

inline QString textOrEmpty(const char* value) { return value == nullptr ? QString() : QString::fromUtf8(value); }

WallTime wallOf(const icaltimetype& t);
// A wall time as one number that sorts like the time.
qint64 wallKey(const WallTime& w);
// A wall time as seconds on one running scale (days since the Julian epoch), and back.
qint64 wallSeconds(const WallTime& w);
void setWallSeconds(icaltimetype& t, qint64 seconds);
// Whether `t` is a date of the calendar (years 1 to 9999).
bool plausible(const icaltimetype& t);

// Every property of one kind, gathered in one walk of the component's properties (libical keeps
// one walk of a component's properties at a time).
std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind);
// The TZID a property's time names; null when none.
const char* tzidOf(icalproperty* property);

// Seconds in one step of a rule finer than a day; 0 for a day or longer.
qint64 subDailyUnit(const icalrecurrencetype& rule);
// The seconds from one start to the next of a rule finer than a day with no parts (each start is
// the one before plus the rule's step); 0 for any other rule.
qint64 plainBeat(const icalrecurrencetype& rule);

} // namespace kestrevane::ics
