// The strip window's width follows the strip's reports: whole pixels rounded up, at least 30, a
// 0.5 dead band, and one application per turn of the event loop.
#include "FakeDelayedCalls.h"
#include "shell/StripWidthCoalescer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kestrevane::StripWidthCoalescer;

namespace {

struct CoalescerHarness {
    shelltest::FakeDelayedCalls calls;
    std::vector<qreal> applied;
    StripWidthCoalescer coalescer{calls, [this](qreal width) { applied.push_back(width); }};
};

}  // namespace

TEST(StripWidthCoalescer, RoundsUpWithAMinimumAndIgnoresNonFiniteReports) {
    struct Case {
        qreal reported;
        std::vector<qreal> expected;
    };
    const std::vector<Case> cases = {
        {12.3, {30}},
        {30.2, {31}},
        {0, {30}},
        {-5, {30}},
        {std::numeric_limits<qreal>::infinity(), {}},
        {std::numeric_limits<qreal>::quiet_NaN(), {}},
    };
    for (const Case& c : cases) {
        CoalescerHarness h;
        h.coalescer.request(c.reported);
        h.calls.runTurn();
        EXPECT_EQ(h.applied, c.expected) << c.reported;
    }
}

TEST(StripWidthCoalescer, DeadBandIsMeasuredFromTheAppliedOrPendingWidth) {
    CoalescerHarness h;
    h.coalescer.applyNow(87.3);  // the set-up's estimate, applied past the dead band
    h.coalescer.request(87);     // rounds to 87, 0.3 away: ignored
    EXPECT_FALSE(h.coalescer.applicationQueued());
    h.coalescer.request(87.5);  // rounds up to 88
    h.calls.runTurn();
    EXPECT_EQ(h.applied, (std::vector<qreal>{87.3, 88}));

    h.coalescer.request(87.9);  // rounds up to the width last applied: ignored
    EXPECT_FALSE(h.coalescer.applicationQueued());
    EXPECT_EQ(h.calls.runTurn(), 0);

    // A report back to the applied width while another waits still replaces the waiting one.
    h.coalescer.request(120);
    h.coalescer.request(88);
    h.calls.runTurn();
    EXPECT_EQ(h.applied.back(), 88);
}

TEST(StripWidthCoalescer, ABurstWithinOneTurnIsAppliedOnceWithTheNewestWidth) {
    CoalescerHarness h;
    h.coalescer.request(80);
    h.coalescer.request(95);
    h.coalescer.request(120);
    EXPECT_TRUE(h.applied.empty());
    EXPECT_EQ(h.calls.runTurn(), 1);
    EXPECT_EQ(h.applied, (std::vector<qreal>{120}));
    EXPECT_EQ(h.coalescer.lastWidth(), 120);
    EXPECT_FALSE(h.coalescer.pendingWidth().has_value());
    EXPECT_FALSE(h.coalescer.applicationQueued());
}

TEST(StripWidthCoalescer, AQueuedApplicationOutlivingTheCoalescerDoesNothing) {
    shelltest::FakeDelayedCalls calls;
    int applied = 0;
    {
        StripWidthCoalescer coalescer(calls, [&](qreal) { ++applied; });
        coalescer.request(100);
    }
    calls.runTurn();
    EXPECT_EQ(applied, 0);
}
