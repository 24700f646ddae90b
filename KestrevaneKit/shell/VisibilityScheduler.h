#pragma once
// When the shell checks whether the strip still fits on its screen: one pending check at a time
// (a new request replaces it), 2.5 s after start-up, 1.0 s after a width or screen change, 1.5 s
// after onboarding ends, plus a check every 30 s of its own that those requests never replace.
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

    VisibilityScheduler(DelayedCalls& calls, std::function<void()> check);
    ~VisibilityScheduler();

    // The first check after start-up and the repeating one. Once.
    void start();
    // Replaces any pending check with one `seconds` from now.
    void schedule(double seconds);

    bool hasPendingCheck() const { return pending_.has_value(); }

private:
    void scheduleRepeat();

    DelayedCalls& calls_;
    std::function<void()> check_;
    bool started_ = false;
    std::optional<DelayedCalls::Handle> pending_;
    std::optional<DelayedCalls::Handle> repeating_;
};

}  // namespace kestrevane
