/*
 * Gathers the calendar's VEVENTs into a list, then settles which revisions stand in two rounds,
 * because an instance's key depends on the start of its series. The first round picks the series
 * of each UID; the second weighs everything again with the instance keys and the EXDATEs of newer
 * series filled in. From the result come the maps by UID that the lookups below answer from.
 * Components, revisions and map entries refer to one another by position in that list, so it must
 * not be reordered or shortened.
 */
#include "calendar/IcsSeriesIndex.h"

#include "calendar/IcsEventRevisions.h"
#include "calendar/IcsTimeFields.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

using namespace ics;

// Hands back the property along with the time, since the zone is worked out from both. A DTSTART
// that is missing, has no value or is no calendar date gives nothing.
std::optional<std::pair<icaltimetype, icalproperty*>> startOf(icalcomponent* event) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (property == nullptr || icalproperty_get_value(property) == nullptr) {
        return std::nullopt;
    }
    const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(property));
    return plausible(t) ? std::optional(std::pair(t, property)) : std::nullopt;
}

// Cancellation counts whoever the user is; with an empty email it is the only reason to leave an
// event out.
bool leftOutForUser(icalcomponent* event, const QString& email) {
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
        return true;
    }
    if (email.isEmpty()) {
        return false;
    }
    for (icalproperty* attendee : propertiesOf(event, ICAL_ATTENDEE_PROPERTY)) {
        QString address = textOrEmpty(icalproperty_get_attendee(attendee)).trimmed();
        if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
            // Drops the seven characters of the prefix just matched, so that addresses compare
            // with or without it.
            address.remove(0, 7);
        }
        if (address.compare(email, Qt::CaseInsensitive) != 0) {
            continue;
        }
        icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        // An attendee without a PARTSTAT has not declined.
        return status != nullptr && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
        // only the first attendee that is the user counts
    }
    return false;
}

IcsSeriesIndex::IcsSeriesIndex(icalcomponent* calendar, int firstIndex, IcsCalendarZones& zones, const QString& email)
    : zones_(zones) {
    int index = firstIndex;
    // libical keeps the position of this walk in the calendar itself, so the body must not start
    // another walk over the calendar's components.
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        IcsComponent c;
        c.event = event;
        c.index = index++;
        c.uid = textOrEmpty(icalcomponent_get_uid(event));
        c.instanceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (c.instanceId != nullptr) {
            icalparameter* range = icalproperty_get_first_parameter(c.instanceId, ICAL_RANGE_PARAMETER);
            c.fromHereOn = range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
        }
        components_.push_back(std::move(c));
    }

    // The series of each UID as it stands, then the instances that stand for it (their keys follow
    // the series' start).
    std::vector<IcsEventRevision> revisions(components_.size());
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // Instances go in without a UID for now: their keys need the series this round finds. The
        // sequence is already final and is used again below.
        revisions[i].uid = components_[i].instanceId == nullptr ? components_[i].uid : QString();
        revisions[i].sequence = icalcomponent_get_sequence(components_[i].event);
    }
    std::vector<bool> standing = standingRevisions(revisions);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (standing[i] && components_[i].instanceId == nullptr && !components_[i].uid.isEmpty()) {
            seriesOf_[components_[i].uid] = i;
        }
    }
    // Series that stand with an instance older than themselves (a lower SEQUENCE): their EXDATEs
    // may have deleted it.
    std::vector<std::size_t> newerSeries;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        IcsComponent& c = components_[i];
        // An instance skipped here keeps no key, so it replaces nothing in a series and changes
        // none.
        if (c.instanceId == nullptr || c.uid.isEmpty() || icalproperty_get_value(c.instanceId) == nullptr) {
            continue;
        }
        const icaltimetype id = icalvalue_get_datetime(icalproperty_get_value(c.instanceId));
        if (plausible(id)) {
            auto series = seriesOf_.find(c.uid);
            // Without a series in this calendar the key comes from the instance's own time and
            // zone alone.
            c.instance = instanceKey(id, c.instanceId,
                                     series == seriesOf_.end() ? std::nullopt : seriesStartAt(series->second));
            revisions[i].uid = c.uid;
            revisions[i].instance = c.instance;
            // Only a strictly higher sequence counts: a series at 3 with an instance at 2 is
            // noted, one at 2 with an instance at 2 is not. The flag also keeps a series with
            // several older instances from being listed twice.
            if (series != seriesOf_.end() && revisions[series->second].sequence > revisions[i].sequence &&
                !components_[series->second].hasOlderInstance) {
                components_[series->second].hasOlderInstance = true;
                newerSeries.push_back(series->second);
            }
        }
    }
    // The instances each such series leaves out, so that one deleted after it was moved stays deleted.
    for (std::size_t i : newerSeries) {
        const auto series = seriesStartAt(i);
        for (icalproperty* ex : propertiesOf(components_[i].event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(ex);
            if (plausible(t)) {
                // Keyed by the same function as the instances, so that an EXDATE and a
                // RECURRENCE-ID naming one occurrence give the same number.
                revisions[i].leftOut.insert(instanceKey(t, ex, series));
            }
        }
    }
    // Must come after the keys and left-out instants are filled in. The series map keeps the first
    // round's choice.
    standing = standingRevisions(revisions);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i].stands = standing[i];
    }

    // Of each UID: the instants its standing instances replace, the VEVENTs a kept text of it holds
    // (the series first), and the instances that change it from themselves on, in time order.
    for (const auto& [uid, i] : seriesOf_) {
        // Runs before any instance is added, which puts the series first in its list.
        seriesParts_[uid].push_back(components_[i].event);
        components_[i].isStandingSeries = true;
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const IcsComponent& c = components_[i];
        if (!c.stands || !c.instance) {
            continue;
        }
        // Recorded before the series is looked up and whatever the instance's status, so a
        // cancelled instance also takes its instant out of the series.
        replaced_[c.uid].insert(*c.instance);
        auto series = seriesOf_.find(c.uid);
        if (series == seriesOf_.end()) {
            continue;
        }
        seriesParts_[c.uid].push_back(c.event);
        components_[series->second].hasInstances = true;
        icalcomponent* master = components_[series->second].event;
        // A series that is left out or has no usable start has nothing to change, so its instance
        // is not marked as read with it.
        if (c.fromHereOn && !leftOutForUser(master, email) && startOf(master)) {
            changedFrom_[c.uid].push_back(i);
        }
    }
    for (auto& [uid, from] : changedFrom_) {
        // Only components with a key got into these lists, so the dereference holds; equal keys
        // stay in file order.
        std::stable_sort(from.begin(), from.end(),
                         [&](std::size_t a, std::size_t b) { return *components_[a].instance < *components_[b].instance; });
        for (std::size_t i : from) {
            components_[i].readWithSeries = true;
        }
    }
}


const std::set<double>* IcsSeriesIndex::replacedOf(const QString& uid) const {
    auto it = replaced_.find(uid);
    return it == replaced_.end() ? nullptr : &it->second;
}

const std::vector<std::size_t>& IcsSeriesIndex::changedFrom(const QString& uid) const {
    // One lasting empty list, so that a reference can be returned for an unknown UID without
    // adding it to the map.
    static const std::vector<std::size_t> none;
    auto it = changedFrom_.find(uid);
    return it == changedFrom_.end() ? none : it->second;
}

const std::vector<icalcomponent*>& IcsSeriesIndex::seriesParts(const QString& uid) const {
    static const std::vector<icalcomponent*> none;
    auto it = seriesParts_.find(uid);
    return it == seriesParts_.end() ? none : it->second;
}

std::optional<std::pair<icaltimetype, TimeBasis>> IcsSeriesIndex::seriesStartAt(std::size_t at) const {
    const auto start = startOf(components_[at].event);
    if (!start) {
        return std::nullopt;
    }
    return std::pair(start->first, zones_.basisOf(start->first, start->second));
}

double IcsSeriesIndex::instanceKey(const icaltimetype& t, icalproperty* property,
                                   const std::optional<std::pair<icaltimetype, TimeBasis>>& series) const {
    if (series && series->first.is_date) {
        // Uses the day as written, without converting it: 20240310T230000Z in an all-day series
        // becomes local midnight of 10 March, even where that instant is already 11 March.
        return std::round(zones_.local().instant(WallTime{t.year, t.month, t.day}).secondsSinceReference);
    }
    TimeBasis basis = t.is_date ? TimeBasis{} : zones_.basisOf(t, property);
    if (!t.is_date && basis.kind == TimeBasis::Kind::local && series) {
        // For a series in Europe/Paris, a RECURRENCE-ID of 20240310T090000 with no zone is read as
        // 09:00 in Paris, 08:00 UTC.
        basis = series->second;
    }
    // Whole seconds, because keys are looked up in sets of doubles, where the slightest difference
    // would miss.
    return std::round(zones_.instantOf(t, basis).secondsSinceReference);
}

} // namespace kestrevane
