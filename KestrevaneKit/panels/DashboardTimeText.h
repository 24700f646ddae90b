#pragma once
// The Uptime card's boot time, in the user's locale and time zone.
#include "core/Date.h"

#include <QString>

namespace kestrevane {

// When the computer started, seen from `now`: the time alone on the same day, the abbreviated
// weekday and the time within six days ("Tue 9:41 AM"), else the day and abbreviated month.
QString dashboardBootTimeText(Date boot, Date now);

} // namespace kestrevane
