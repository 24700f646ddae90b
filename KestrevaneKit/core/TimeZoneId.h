#pragma once
// The identifier of the process's current time zone.
#include <QString>

namespace kestrevane {

// The identifier of the current time zone: TZ when it is set (without a leading ':'), otherwise
// the system's zone. Used to notice zone changes and to tag the day buckets of caches.
// The system's zone is read once and kept (asking for it stats three files), until
// forgetSystemTimeZoneId; TZ is read on every call.
QString currentTimeZoneId();

// Drops the kept system zone, so the next currentTimeZoneId reads it again. Called whenever the
// system time zone changes (through ClockFormatters::invalidate). Safe from any thread.
void forgetSystemTimeZoneId();

} // namespace kestrevane
