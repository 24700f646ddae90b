/*
 * Builds the clock pair from the standard steady and system clocks, read afresh on each call and
 * given as fractional seconds.
 */
#include "HelperClock.h"

#include <chrono>

namespace kestrevane {

HelperClock HelperClock::system() {
    return HelperClock{
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
        [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        },
    };
}

} // namespace kestrevane
