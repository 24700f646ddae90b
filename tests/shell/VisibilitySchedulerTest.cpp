// When the fit of the strip is checked: one pending check, replaced by every new request.
#include "FakeDelayedCalls.h"
#include "shell/VisibilityScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using kestrevane::VisibilityScheduler;

namespace {

struct Harness {
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    shelltest::FakeDelayedCalls calls{clock};
    std::vector<double> checks;  // when each check ran, on the injected clock
    VisibilityScheduler scheduler{calls, [this] { checks.push_back(calls.now()); }, clock};
};

}  // namespace

TEST(VisibilityScheduler, FirstCheckComesTwoAndAHalfSecondsAfterStart) {
    Harness h;
    h.scheduler.start();
    h.calls.advance(2.49);
    EXPECT_TRUE(h.checks.empty());
    h.calls.advance(0.01);
    ASSERT_EQ(h.checks.size(), 1u);
    EXPECT_NEAR(h.checks[0], 2.5, 1e-9);
    EXPECT_FALSE(h.scheduler.hasPendingCheck());
}

TEST(VisibilityScheduler, RequestsInQuickSuccessionGiveOneCheckAfterTheLast) {
    Harness h;
    h.scheduler.start();
    h.calls.advance(2.0);
    // Screen changes at 2.0, 2.3 and 2.9 s: the start-up check and the first two are replaced.
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.calls.advance(0.3);
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.calls.advance(0.6);
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    EXPECT_EQ(h.calls.pendingDelays().size(), 1u);
    h.calls.advance(5);
    ASSERT_EQ(h.checks.size(), 1u);
    EXPECT_NEAR(h.checks[0], 3.9, 1e-9);
}

TEST(VisibilityScheduler, OnboardingDelayReplacesAShorterPendingCheck) {
    Harness h;
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.scheduler.schedule(VisibilityScheduler::onboardingDelay);
    h.calls.advance(1.2);
    EXPECT_TRUE(h.checks.empty());
    h.calls.advance(0.3);
    EXPECT_EQ(h.checks.size(), 1u);
}

TEST(VisibilityScheduler, RepeatingCheckEveryThirtySecondsWithTenSecondsTolerance) {
    Harness h;
    h.scheduler.start();
    ASSERT_NE(h.scheduler.timer(), nullptr);
    EXPECT_DOUBLE_EQ(h.scheduler.timer()->interval(), 30.0);
    EXPECT_DOUBLE_EQ(h.scheduler.timer()->tolerance(), 10.0);
    EXPECT_EQ(h.scheduler.timer()->firstDelayMs(), 30000);
    const auto* timer = h.scheduler.timer();
    h.scheduler.start();  // once only
    EXPECT_EQ(h.scheduler.timer(), timer);
}

TEST(VisibilityScheduler, DestroyingTheSchedulerCancelsItsPendingCheck) {
    auto clock = std::make_shared<testsupport::FakeClock>();
    shelltest::FakeDelayedCalls calls(clock);
    int checks = 0;
    {
        VisibilityScheduler scheduler(calls, [&] { ++checks; }, clock);
        scheduler.schedule(1.0);
    }
    calls.advance(2);
    EXPECT_EQ(checks, 0);
}
