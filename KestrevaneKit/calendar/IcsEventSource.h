#pragma once
// The calendar text of one capped event alone, kept to read it again later without its file: the
// event, the rest of its series and the VTIMEZONEs their times name.
#include <libical/ical.h>

#include <QByteArray>

#include <map>
#include <vector>

namespace kestrevane {

// The calendar's VTIMEZONEs by TZID, gathered once for all the texts of its capped events.
using ZoneComponents = std::map<QByteArray, icalcomponent*>;

ZoneComponents zoneComponentsOf(icalcomponent* calendar);

// The calendar text of one recurring event alone: `event` first, then `others` (the rest of its
// series: the series itself and the instances that stand for it), and the VTIMEZONEs their times
// name, so that reading it again later gives the same occurrences of `event` without the rest of
// its file. Empty when it would be longer than `most`; no more than about `most` bytes are written
// to find that out.
QByteArray eventSource(icalcomponent* event, const std::vector<icalcomponent*>& others, const ZoneComponents& zones,
                       qsizetype most);

} // namespace kestrevane
