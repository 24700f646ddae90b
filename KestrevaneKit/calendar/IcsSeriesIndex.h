#pragma once
// The series of one VCALENDAR and their revisions, gathered in one walk of its VEVENTs: which
// revision of each series and of each instance stands (IcsEventRevisions), the instants the standing
// instances replace, the instances that change their series from themselves on (RANGE=THISANDFUTURE),
// and the VEVENTs a capped series' kept text holds.
#include "calendar/IcsCalendarZones.h"

#include <libical/ical.h>

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kestrevane {

// One VEVENT of the calendar.
struct IcsComponent {
    icalcomponent* event = nullptr;
    int index = 0;  // its place among the file's VEVENTs
    QString uid;
    icalproperty* instanceId = nullptr;  // its RECURRENCE-ID: an instance of a series
    bool fromHereOn = false;             // that instance's RANGE is THISANDFUTURE
    std::optional<double> instance;      // the instance it stands for, as the series knows it
    // What the index found of it.
    bool stands = false;            // the revision that stands
    bool readWithSeries = false;    // an instance read with its series (it changes it from itself on)
    bool isStandingSeries = false;  // the series of its UID as it stands
    bool hasInstances = false;      // that series has instances that stand for it
    bool hasOlderInstance = false;  // and one of them is older than it (a lower SEQUENCE)
};

// An event's DTSTART when it is a date at all.
std::optional<std::pair<icaltimetype, icalproperty*>> startOf(icalcomponent* event);
// Whether an event is left out for the user: cancelled, or declined by the user (`email`).
bool leftOutForUser(icalcomponent* event, const QString& email);

class IcsSeriesIndex {
public:
    // `firstIndex`: the place of the calendar's first VEVENT in the file.
    IcsSeriesIndex(icalcomponent* calendar, int firstIndex, IcsCalendarZones& zones, const QString& email);

    const std::vector<IcsComponent>& components() const { return components_; }
    // Whether the VEVENT at `at` is the revision that stands.
    bool stands(std::size_t at) const { return components_[at].stands; }
    // Whether it is read with its series (an instance that changes it from itself on).
    bool readWithSeries(std::size_t at) const { return components_[at].readWithSeries; }
    // Whether the VEVENT at `at` is the series of its UID as it stands.
    bool isStandingSeries(std::size_t at) const { return components_[at].isStandingSeries; }
    // Whether that series has instances that stand for it (VEVENTs of their own).
    bool hasInstances(std::size_t at) const { return components_[at].hasInstances; }
    // The instants the standing instances of a UID replace; null when none.
    const std::set<double>* replacedOf(const QString& uid) const;
    // The instances of a UID that change it from themselves on, in time order.
    const std::vector<std::size_t>& changedFrom(const QString& uid) const;
    // The VEVENTs a kept text of a UID's series holds, the series first; empty when none.
    const std::vector<icalcomponent*>& seriesParts(const QString& uid) const;

    // The instance a RECURRENCE-ID or an EXDATE names, as the series' occurrences are keyed: an
    // instant, or for an all-day series the local midnight of the day written (some writers give
    // the day as a time in their own zone or in UTC). A time without a zone of its own (or with
    // one unknown) is the series' wall time (`series`: its start and basis).
    double instanceKey(const icaltimetype& t, icalproperty* property,
                       const std::optional<std::pair<icaltimetype, TimeBasis>>& series) const;

private:
    // The start of the series at `at`, and the zone its times are read in.
    std::optional<std::pair<icaltimetype, TimeBasis>> seriesStartAt(std::size_t at) const;

    IcsCalendarZones& zones_;
    std::vector<IcsComponent> components_;
    std::map<QString, std::size_t> seriesOf_;
    std::map<QString, std::set<double>> replaced_;
    std::map<QString, std::vector<icalcomponent*>> seriesParts_;
    std::map<QString, std::vector<std::size_t>> changedFrom_;
};

} // namespace kestrevane
