#pragma once
// The zones the times of one VCALENDAR are read in. A TZID is the zone ICU knows by that name (an
// IANA or Windows name), else the calendar's own VTIMEZONE, else, when the calendar has none of that
// name, the IANA zone a vendor-prefixed or Windows name stands for (said once). A VTIMEZONE whose
// observances recur more often than yearly, expand to too many changes or carry an offset beyond
// ±18 hours is not used: its times are read as local time, as for an unknown zone. UTC times are
// UTC; floating times and dates are the user's local time.
#include "calendar/IcsFileRead.h"
#include "calendar/ZoneClock.h"

#include <libical/ical.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <string_view>

namespace kestrevane {

// How the times of one event turn into instants: the zone of its DTSTART.
struct TimeBasis {
    enum class Kind { utc, zone, vtimezone, local } kind = Kind::local;
    const ZoneClock* zone = nullptr;
    icaltimezone* vtimezone = nullptr;
};

class IcsCalendarZones {
public:
    // `clocks`: the reader's zones by name, kept across files. `untilYear`: how far a VTIMEZONE's
    // changes are checked before libical expands them.
    IcsCalendarZones(icalcomponent* calendar, std::map<QString, ZoneClock>& clocks, const ZoneClock& local,
                     const ZoneClock& utc, int untilYear, IcsFileRead& read);

    // The basis of a time with the zone its property names.
    TimeBasis basisOf(const icaltimetype& t, icalproperty* property);
    // The instant of wall time `t` in the zone of `basis`, and the wall time there at an instant.
    Date instantOf(icaltimetype t, const TimeBasis& basis) const;
    WallTime wallIn(const TimeBasis& basis, Date at) const;
    // The clock of a basis other than a VTIMEZONE.
    const ZoneClock& clockOf(const TimeBasis& basis) const;
    const ZoneClock& local() const { return local_; }
    const ZoneClock& utc() const { return utc_; }

private:
    TimeBasis named(const char* tzid);
    icaltimezone* ownZone(const char* tzid);
    const ZoneClock& clock(const QString& id);

    icalcomponent* calendar_;
    std::map<QString, ZoneClock>& clocks_;
    const ZoneClock& local_;
    const ZoneClock& utc_;
    int untilYear_;
    IcsFileRead& read_;
    std::map<QByteArray, bool> usable_;          // the calendar's own zones, each checked once
    std::map<std::string_view, TimeBasis> byName_;  // TZID (libical's text, as long as the calendar) → its basis
};

} // namespace kestrevane
