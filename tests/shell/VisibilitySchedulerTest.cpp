// When the fit of the strip is checked: one pending check, replaced by every new request.
#include "FakeDelayedCalls.h"
#include "shell/VisibilityScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using kestrevane::VisibilityScheduler;

namespace {

struct SchedulerHarness {
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    shelltest::FakeDelayedCalls calls{clock};
    std::vector<double> checks;  // when each check ran, on the injected clock
    VisibilityScheduler scheduler{calls, [this] { checks.push_back(calls.now()); }};
};

}  // namespace

TEST(VisibilityScheduler, FirstCheckComesTwoAndAHalfSecondsAfterStart) {
    SchedulerHarness h;
    h.scheduler.start();
    h.calls.advance(2.49);
    EXPECT_TRUE(h.checks.empty());
    h.calls.advance(0.01);
    ASSERT_EQ(h.checks.size(), 1u);
    EXPECT_NEAR(h.checks[0], 2.5, 1e-9);
    EXPECT_FALSE(h.scheduler.hasPendingCheck());
}

TEST(VisibilityScheduler, RequestsInQuickSuccessionGiveOneCheckAfterTheLast) {
    SchedulerHarness h;
    h.scheduler.start();
    h.calls.advance(2.0);
    // Screen changes at 2.0, 2.3 and 2.9 s: the start-up check and the first two are replaced.
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.calls.advance(0.3);
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.calls.advance(0.6);
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    // One pending check, a second from now, beside the 30 s rhythm.
    const std::vector<double> delays = h.calls.pendingDelays();
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_NEAR(delays[0], 1.0, 1e-9);
    EXPECT_NEAR(delays[1], 30 - 2.9, 1e-9);
    h.calls.advance(5);
    ASSERT_EQ(h.checks.size(), 1u);
    EXPECT_NEAR(h.checks[0], 3.9, 1e-9);
}

TEST(VisibilityScheduler, OnboardingDelayReplacesAShorterPendingCheck) {
    SchedulerHarness h;
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.scheduler.schedule(VisibilityScheduler::onboardingDelay);
    h.calls.advance(1.2);
    EXPECT_TRUE(h.checks.empty());
    h.calls.advance(0.3);
    EXPECT_EQ(h.checks.size(), 1u);
}

TEST(VisibilityScheduler, ChecksAgainEveryThirtySecondsWhateverElseIsRequested) {
    SchedulerHarness h;
    h.scheduler.start();
    h.scheduler.start();  // once only: no second start-up check, no second 30 s rhythm
    h.calls.advance(29.9);
    EXPECT_EQ(h.checks, (std::vector<double>{2.5}));
    // A width change at 40 s is checked a second later; it moves none of the 30 s checks.
    h.calls.advance(10.1);
    h.scheduler.schedule(VisibilityScheduler::changeDelay);
    h.calls.advance(51);
    const std::vector<double> expected = {2.5, 30, 41, 60, 90};
    ASSERT_EQ(h.checks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(h.checks[i], expected[i], 1e-9) << i;
    }
}

TEST(VisibilityScheduler, DestroyingTheSchedulerCancelsItsPendingCheck) {
    auto clock = std::make_shared<testsupport::FakeClock>();
    shelltest::FakeDelayedCalls calls(clock);
    int checks = 0;
    {
        VisibilityScheduler scheduler(calls, [&] { ++checks; });
        scheduler.start();
        scheduler.schedule(1.0);
    }
    calls.advance(100);
    EXPECT_EQ(checks, 0);
}
