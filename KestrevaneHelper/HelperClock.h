#pragma once
// The two clocks the helper reads: a monotonic one for cadences, idle time and the sample cache,
// and the wall clock for the sample's timestamp. Tests replace either.
#include <functional>

namespace kestrevane {

struct HelperClock {
    std::function<double()> monotonicSeconds;  // seconds since an arbitrary fixed point; never goes back
    std::function<double()> wallSeconds;       // seconds since 1970-01-01 00:00:00 UTC

    static HelperClock system();
};

} // namespace kestrevane
