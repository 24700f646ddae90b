/*
 * Idle time is a fresh clock reading minus the one kept by the last touch; now_ must stay declared
 * before last_, whose initialiser calls it.
 */
#include "ActivityClock.h"

#include <utility>

namespace kestrevane {

ActivityClock::ActivityClock(std::function<double()> monotonicSeconds)
    : now_(std::move(monotonicSeconds)), last_(now_()) {}

void ActivityClock::touch() { last_ = now_(); }

double ActivityClock::idleSeconds() const { return now_() - last_; }

} // namespace kestrevane
