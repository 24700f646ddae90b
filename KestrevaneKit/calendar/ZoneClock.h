#pragma once
// Wall-clock times of one time zone (ICU) turned into instants and back. Calendar files give their
// times as wall-clock fields with a zone name; an instant is what the panel sorts and shows.
#include "core/Date.h"

#include <QString>

#include <unicode/timezone.h>

#include <memory>

namespace kestrevane {

struct WallTime {
    int year = 2001, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class ZoneClock {
public:
    // The zone of an IANA identifier, or of a Windows zone name ("W. Europe Standard Time");
    // an invalid clock when ICU knows neither.
    explicit ZoneClock(const QString& zoneId);
    static ZoneClock utc();
    ZoneClock(ZoneClock&&) noexcept;
    ZoneClock& operator=(ZoneClock&&) noexcept;
    ~ZoneClock();

    bool isValid() const { return zone_ != nullptr; }
    // Offset from UTC in seconds at the instant.
    int offsetAt(Date instant) const;
    // The instant of a wall time here (in the gap of a clock change, the reading after the change;
    // in an overlap, one of the two).
    Date instant(const WallTime& wall) const;
    // The wall time here at the instant.
    WallTime wallTime(Date instant) const;

private:
    ZoneClock() = default;
    std::unique_ptr<icu::TimeZone> zone_;
    bool utc_ = false;  // offset 0 at every instant, without asking ICU
};

} // namespace kestrevane
