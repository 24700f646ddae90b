/*
 * Supplies the system's wall and monotonic clocks through one shared instance without state,
 * created on first use.
 */
#include "core/Clock.h"

#include <chrono>

namespace kestrevane {

namespace {
class SystemClock final : public Clock {
public:
    Date now() const override { return Date::now(); }
    double monotonicSeconds() const override {
        using namespace std::chrono;
        // A duration in double keeps the fraction of a second.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};
} // namespace

std::shared_ptr<const Clock> Clock::system() {
    static const std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace kestrevane
