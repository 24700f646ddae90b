#pragma once
// The identifier of the process's current time zone.
#include <QString>

namespace kestrevane {

// The identifier of the current time zone: TZ when it is set (without a leading ':'), otherwise
// the system's zone. Used to notice zone changes and to tag the day buckets of caches.
QString currentTimeZoneId();

} // namespace kestrevane
