#pragma once
// The two clocks of the application: the wall clock stamps stored and shown times; the monotonic
// clock measures elapsed time for cadences, rate baselines and refresh gates (it never jumps when
// the wall clock is set). Tests inject their own.
#include "core/Date.h"

#include <memory>

namespace kestrevane {

class Clock {
public:
    virtual ~Clock() = default;
    // The wall clock, for timestamps that are stored or shown.
    virtual Date now() const = 0;
    // Seconds on a monotonic clock with an arbitrary origin, for elapsed time.
    virtual double monotonicSeconds() const = 0;

    // The system's clocks.
    static std::shared_ptr<const Clock> system();
};

} // namespace kestrevane
