#pragma once
// When the shell checks whether the strip still fits on its screen: one pending check at a time
// (a new request replaces it), 2.5 s after start-up, 1.0 s after a width or screen change, 1.5 s
// after onboarding ends, plus a 30 s repeating check.
#include "core/Clock.h"
#include "core/RepeatingTimer.h"
#include "shell/DelayedCalls.h"

#include <functional>
#include <memory>
#include <optional>

namespace kestrevane {

class VisibilityScheduler {
public:
    static constexpr double startDelay = 2.5;
    static constexpr double changeDelay = 1.0;
    static constexpr double onboardingDelay = 1.5;
    static constexpr double period = 30.0;
    static constexpr double periodTolerance = 10.0;

    VisibilityScheduler(DelayedCalls& calls, std::function<void()> check,
                        std::shared_ptr<const Clock> clock = Clock::system());
    ~VisibilityScheduler();

    // The first check after start-up and the repeating one. Once.
    void start();
    // Replaces any pending check with one `seconds` from now.
    void schedule(double seconds);

    bool hasPendingCheck() const { return pending_.has_value(); }
    const RepeatingTimer* timer() const { return timer_.get(); }

private:
    DelayedCalls& calls_;
    std::function<void()> check_;
    std::shared_ptr<const Clock> clock_;
    std::optional<DelayedCalls::Handle> pending_;
    std::unique_ptr<RepeatingTimer> timer_;
};

}  // namespace kestrevane
