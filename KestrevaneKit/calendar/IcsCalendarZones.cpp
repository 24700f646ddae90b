/*
 * Turns the times of one calendar into instants and back, after settling which zone each TZID
 * stands for. basisOf picks the basis of a time, named works it out the first time a TZID is met,
 * and instantOf and wallIn then convert with it. A VTIMEZONE is walked by zoneIsUsable before a
 * basis may carry it, since converting with it makes libical expand its changes. A basis only
 * points into the shared clocks and the parsed calendar, so both must outlive it.
 */
#include "calendar/IcsCalendarZones.h"

#include "calendar/IcsTimeFields.h"
#include "calendar/IcsZoneNames.h"
#include "calendar/RecurrenceRuleCheck.h"

#include <cmath>
#include <memory>
#include <time.h>

namespace kestrevane {

namespace {

using namespace ics;

// Whether libical can expand a VTIMEZONE's changes up to `untilYear` at a bounded cost, and the
// zone gives sane offsets: every observance's rule yearly, at most `limit` changes in all and no
// offset beyond the largest a zone may have. The changes walked are added to `steps`.
bool zoneIsUsable(icalcomponent* vtimezone, int untilYear, long limit, long& steps) {
    // One count for the whole zone, RDATEs and rules of all observances together. Two yearly rules
    // from 1970 with untilYear 2042 make 73 changes each, so 146 against the limit.
    long changes = 0;
    for (icalcomponent* observance = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
         observance != nullptr; observance = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(observance);
        if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) {
            continue;
        }
        for (icalproperty_kind offset : {ICAL_TZOFFSETFROM_PROPERTY, ICAL_TZOFFSETTO_PROPERTY}) {
            for (icalproperty* p = icalcomponent_get_first_property(observance, offset); p != nullptr;
                 p = icalcomponent_get_next_property(observance, offset)) {
                const int seconds = offset == ICAL_TZOFFSETFROM_PROPERTY ? icalproperty_get_tzoffsetfrom(p)
                                                                         : icalproperty_get_tzoffsetto(p);
                // The sign is dropped, so an offset of -19:00 is refused just as +19:00 is; one
                // exactly at the maximum passes.
                if (std::abs(seconds) > IcsEventReader::maxZoneOffsetSeconds) {
                    return false;
                }
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY); p != nullptr;
             p = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
            if (++changes > limit) {
                return false;
            }
        }
        icalproperty* startProperty = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
        for (icalproperty* p = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); p != nullptr;
             p = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (rule.freq == ICAL_NO_RECURRENCE) {
                continue;
            }
            if (rule.freq != ICAL_YEARLY_RECURRENCE) {
                return false;
            }
            // Without a DTSTART there is nothing to expand the rule from, so it adds no changes.
            if (startProperty == nullptr) {
                continue;
            }
            icaltimetype start = icalproperty_get_dtstart(startProperty);
            if (!plausible(start)) {
                continue;
            }
            // Must come before the iterator is made: a rule this check refuses is never handed to
            // libical's expansion.
            if (unexpandableRuleReason(rule, start)) {
                return false;
            }
            start.zone = nullptr;
            std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, start));
            // An iterator that could not be made gives the null time at once, so the loop ends
            // without a change. A rule without an end stops at the first change after untilYear,
            // or earlier at the limit.
            for (icaltimetype t = it ? icalrecur_iterator_next(it.get()) : icaltime_null_time();
                 !icaltime_is_null_time(t) && t.year <= untilYear; t = icalrecur_iterator_next(it.get())) {
                if (++changes > limit) {
                    steps += changes;
                    return false;
                }
            }
        }
    }
    steps += changes;
    return true;
}

} // namespace

IcsCalendarZones::IcsCalendarZones(icalcomponent* calendar, std::map<QString, ZoneClock>& clocks,
                                   const ZoneClock& local, const ZoneClock& utc, int untilYear, IcsFileRead& read)
    : calendar_(calendar), clocks_(clocks), local_(local), utc_(utc), untilYear_(untilYear), read_(read) {}

// An id that gives no valid clock is kept too, so it is tried only once. Map nodes do not move
// when others are added, which lets a basis keep a pointer to the clock returned here.
const ZoneClock& IcsCalendarZones::clock(const QString& id) {
    auto it = clocks_.find(id);
    if (it == clocks_.end()) {
        it = clocks_.emplace(id, ZoneClock(id)).first;
    }
    return it->second;
}

// Null means either that the calendar has no such zone or that its zone was refused; named asks
// libical again to tell the two apart.
icaltimezone* IcsCalendarZones::ownZone(const char* tzid) {
    icaltimezone* own = icalcomponent_get_timezone(calendar_, tzid);
    if (own == nullptr) {
        return nullptr;
    }
    auto [it, added] = usable_.try_emplace(QByteArray(tzid), false);
    if (added) {
        long changes = 0;
        // The walk's changes are charged to the file's reading only when the zone passed, and a
        // charge that spend turns down leaves the zone unused as well.
        it->second = zoneIsUsable(icaltimezone_get_component(own), untilYear_, IcsEventReader::zoneChangeLimit, changes) &&
                     read_.spend(changes);
        if (!it->second) {
            read_.note(QStringLiteral("time zone \"%1\" recurs more often than yearly, changes too often or is offset "
                                      "by more than 18 hours; its times are read as local time").arg(textOrEmpty(tzid)));
        }
    }
    return it->second ? own : nullptr;
}

TimeBasis IcsCalendarZones::named(const char* tzid) {
    TimeBasis basis;
    const QString name = textOrEmpty(tzid);
    const ZoneClock& known = clock(name);
    std::optional<QString> readAs;
    if (known.isValid()) {
        basis.kind = TimeBasis::Kind::zone;
        basis.zone = &known;
        // A Windows name (IANA names but a few, such as UTC, hold a slash) the file does not describe: said.
        if (!name.contains(QLatin1Char('/')) && icalcomponent_get_timezone(calendar_, tzid) == nullptr) {
            // Wanted for the note alone: the basis stays the clock found above.
            readAs = ianaZoneForName(name);
        }
    } else if (icaltimezone* own = ownZone(tzid)) {
        basis.kind = TimeBasis::Kind::vtimezone;
        // A zone the calendar has but ownZone refused skips this branch and stays local; ownZone
        // has already noted it.
        basis.vtimezone = own;
    } else if (icalcomponent_get_timezone(calendar_, tzid) == nullptr) {
        readAs = ianaZoneForName(name);
        if (readAs && clock(*readAs).isValid()) {
            basis.kind = TimeBasis::Kind::zone;
            basis.zone = &clock(*readAs);
        } else {
            // The basis stays local, so no note may claim that another zone was used.
            readAs.reset();
        }
    }
    if (readAs) {
        // Both texts go into one arg call, so a "%2" inside the file's zone name is not taken for
        // a placeholder.
        read_.note(QStringLiteral("the time zone \"%1\" has no VTIMEZONE in the file; it is read as %2")
                       .arg(name.left(200), *readAs));
    }
    return basis;
}

// The order matters: a date is local even when its property has a TZID, and a UTC time stays UTC
// whatever TZID stands beside it.
TimeBasis IcsCalendarZones::basisOf(const icaltimetype& t, icalproperty* property) {
    if (t.is_date) {
        return {};
    }
    if (icaltime_is_utc(t)) {
        return TimeBasis{TimeBasis::Kind::utc};
    }
    const char* tzid = property == nullptr ? nullptr : tzidOf(property);
    if (tzid == nullptr || *tzid == '\0') {
        return {};
    }
    // A remembered TZID skips named, so its note is not repeated for each time that uses it.
    auto [known, added] = byName_.try_emplace(std::string_view(tzid));
    if (added) {
        known->second = named(tzid);
    }
    return known->second;
}

Date IcsCalendarZones::instantOf(icaltimetype t, const TimeBasis& basis) const {
    switch (basis.kind) {
    case TimeBasis::Kind::utc:
        return utc_.instant(wallOf(t));
    case TimeBasis::Kind::zone:
        return basis.zone->instant(wallOf(t));
    case TimeBasis::Kind::vtimezone:
        // t is a copy, so the caller's time keeps its fields; cleared of its own zone and date
        // flag, it is plain wall time in the VTIMEZONE.
        t.zone = nullptr;
        t.is_date = 0;
        return Date::fromUnix(static_cast<double>(icaltime_as_timet_with_zone(t, basis.vtimezone)));
    case TimeBasis::Kind::local:
        break;
    }
    return local_.instant(wallOf(t));
}

WallTime IcsCalendarZones::wallIn(const TimeBasis& basis, Date at) const {
    switch (basis.kind) {
    case TimeBasis::Kind::utc:
        return utc_.wallTime(at);
    case TimeBasis::Kind::zone:
        return basis.zone->wallTime(at);
    case TimeBasis::Kind::vtimezone:
        // Rounded down because a bare cast goes towards zero: half a second before 1970, -0.5,
        // must give second -1, not 0.
        return wallOf(icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(at.toUnix())), 0, basis.vtimezone));
    case TimeBasis::Kind::local:
        break;
    }
    return local_.wallTime(at);
}

const ZoneClock& IcsCalendarZones::clockOf(const TimeBasis& basis) const {
    // A VTIMEZONE has no ZoneClock and would get the local one here, so its times must go through
    // instantOf and wallIn.
    return basis.kind == TimeBasis::Kind::zone ? *basis.zone : basis.kind == TimeBasis::Kind::utc ? utc_ : local_;
}

} // namespace kestrevane
