// The unplugged-period tracker over scripted reading sequences: what starts, extends and ends a
// period, which periods are handed back, and the runtime estimate over the last 900 s.
#include "history/BatterySessionTracker.h"
#include "history/HistoryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kestrevane;
using historytest::onBattery;

namespace {

// Times in the tests are offsets from a base of 1000, so 70 stands for Date{1070} and a clock set
// back to 10 is still a positive date.
Date at(double seconds) { return Date{1000 + seconds}; }

struct Step {
    double time;
    BatterySnapshot snapshot;
};

// Feeds the steps and collects what the tracker hands back.
std::vector<BatterySession> run(BatterySessionTracker& tracker, const std::vector<Step>& steps) {
    // Only periods closed by a reading are collected. `finish` is not called, so the last period
    // stays open in the tracker for the caller to examine.
    std::vector<BatterySession> closed;
    for (const Step& step : steps) {
        if (auto session = tracker.ingest(step.snapshot, at(step.time))) {
            closed.push_back(*session);
        }
    }
    return closed;
}

// `seconds` of one reading per second, dropping `perSecond` points each, from `charge` at `start`.
std::vector<Step> drain(double start, double seconds, double charge, double perSecond = 0.01) {
    std::vector<Step> steps;
    // Both ends are included: 70 s gives 71 readings, at 0 to 70. A fraction of a second in
    // `seconds` is cut off.
    for (int i = 0; i <= static_cast<int>(seconds); ++i) {
        steps.push_back({start + i, onBattery(charge - i * perSecond)});
    }
    return steps;
}

} // namespace

TEST(BatterySessionTracker, FirstReadingsStartAndExtendAPeriod) {
    BatterySessionTracker tracker;
    EXPECT_FALSE(tracker.ingest(onBattery(80), at(0)));
    ASSERT_TRUE(tracker.current);
    // A period opens with no length: start and end are the same instant, and the second reading is
    // the first to add time and charge.
    EXPECT_EQ(*tracker.current, (BatterySession{at(0), at(0), 0, 0, 80, 80}));

    EXPECT_FALSE(tracker.ingest(onBattery(79.9), at(1)));
    EXPECT_DOUBLE_EQ(tracker.current->activeSeconds, 1);
    // 80 - 79.9 is not exactly 0.1 in binary, hence the tolerance. The end charge below is the
    // reading itself, so it can be compared exactly.
    EXPECT_NEAR(tracker.current->chargeUsed, 0.1, 1e-9);
    EXPECT_EQ(tracker.current->endedAt, at(1));
    EXPECT_EQ(tracker.current->endCharge, 79.9);
    EXPECT_EQ(tracker.current->startedAt, at(0));
}

// Each case: 70 s of steady drain from t = 0, then one more reading. `ends` says whether that
// reading closes the 70 s period; `restarts` whether it starts a new one at once.
TEST(BatterySessionTracker, WhatEndsAPeriod) {
    // At 79 the charge is only one point below the steady 80, well within the 5 points allowed, so
    // in this and the next two readings the power state alone ends the period.
    const auto charging = [] {
        BatterySnapshot s = onBattery(79);
        s.isCharging = true;
        return s;
    };
    const auto external = [] {
        BatterySnapshot s = onBattery(79);
        s.isOnBatteryPower = false;
        s.discharging = false;
        return s;
    };
    // The power source is optional, and a missing value is not taken to mean battery power.
    const auto unreported = [] {
        BatterySnapshot s = onBattery(79);
        s.isOnBatteryPower.reset();
        return s;
    };
    const double last = 80;  // a steady charge keeps the boundaries exact
    struct Case {
        const char* name;
        double time;
        BatterySnapshot snapshot;
        bool ends;
        bool restarts;
    };
    // The last steady reading is at 70 s, so 80 is a step of exactly 10 s and 80.5 is one of 10.5
    // s; likewise a drop of 5 points passes and 5.1 does not. A valid reading that breaks the
    // sequence ends the period and starts the next. One that is itself unusable ends it and starts
    // nothing.
    const std::vector<Case> cases{
        {"a step of exactly 10 s extends", 80, onBattery(last), false, false},
        {"a sleep gap of 10.5 s", 80.5, onBattery(last), true, true},
        {"the same instant again", 70, onBattery(last), true, true},
        {"a clock set back", 10, onBattery(last), true, true},
        {"a rise of 0.1 point", 71, onBattery(last + 0.1), true, true},
        {"a drop of exactly 5 points extends", 71, onBattery(last - 5), false, false},
        {"a charge jump down of 5.1 points", 71, onBattery(last - 5.1), true, true},
        {"charging", 71, charging(), true, false},
        {"external power", 71, external(), true, false},
        {"the power source not reported", 71, unreported(), true, false},
        {"no battery", 71, BatterySnapshot{}, true, false},
        {"a charge above 100", 71, onBattery(100.4), true, false},
        {"a charge that is not a number", 71, onBattery(std::nan("")), true, false},
        {"an infinite charge", 71, onBattery(std::numeric_limits<double>::infinity()), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatterySessionTracker tracker;
        // Without any drain, the 71 readings use no charge, so the checks on the closed period can
        // expect exactly 0.
        ASSERT_TRUE(run(tracker, drain(0, 70, 80, 0)).empty());
        const std::optional<BatterySession> closed = tracker.ingest(c.snapshot, at(c.time));
        EXPECT_EQ(closed.has_value(), c.ends);
        if (closed) {
            EXPECT_EQ(closed->startedAt, at(0));
            // The period ends at its last accepted reading, not at the one that closed it. The
            // 10.5 s of a sleep gap, for example, are not counted as active time.
            EXPECT_EQ(closed->endedAt, at(70));
            EXPECT_NEAR(closed->activeSeconds, 70, 1e-9);
            EXPECT_EQ(closed->chargeUsed, 0);
            EXPECT_EQ(closed->startCharge, 80);
            EXPECT_NEAR(closed->endCharge, last, 1e-9);
        }
        if (c.ends) {
            EXPECT_EQ(tracker.current.has_value(), c.restarts);
            if (c.restarts) {
                EXPECT_EQ(tracker.current->startedAt, at(c.time));
                EXPECT_EQ(tracker.current->activeSeconds, 0);
                // Only the restarting reading is left, so a runtime estimate cannot span the
                // break.
                EXPECT_EQ(tracker.recent.size(), 1U) << "the recent readings start again";
            } else {
                // With the previous reading gone too, the next valid one has nothing to be
                // compared with and opens a period of its own.
                EXPECT_FALSE(tracker.previous);
                EXPECT_TRUE(tracker.recent.empty());
            }
        } else {
            EXPECT_EQ(tracker.current->startedAt, at(0));
        }
    }
}

TEST(BatterySessionTracker, OnlyPeriodsOfAMinuteAreKept) {
    // 59.9 s of readings (the last step 0.9 s) is dropped; 60 s is handed back.
    for (const auto& [lastStep, kept] : std::vector<std::pair<double, bool>>{{59.9, false}, {60, true}}) {
        BatterySessionTracker tracker;
        // Ends at 59 s with 79.41 %. The final step then drops 0.01 point over 0.9 s or 1 s, so it
        // extends the period and the length alone decides.
        run(tracker, drain(0, 59, 80));
        tracker.ingest(onBattery(79.4), at(lastStep));
        const std::optional<BatterySession> finished = tracker.finish();
        EXPECT_EQ(finished.has_value(), kept) << lastStep;
        EXPECT_FALSE(tracker.current);
        EXPECT_FALSE(tracker.finish()) << "finish empties the tracker";
    }
}

TEST(BatterySessionTracker, ZeroChargeAndNegativeZeroAreValid) {
    EXPECT_TRUE(BatterySessionTracker::isValidReading(onBattery(0)));
    // Negative zero compares equal to zero, so it passes the lower bound, while -0.1 falls below
    // it.
    EXPECT_TRUE(BatterySessionTracker::isValidReading(onBattery(-0.0)));
    EXPECT_FALSE(BatterySessionTracker::isValidReading(onBattery(-0.1)));
    BatterySnapshot notDischarging = onBattery(50);
    notDischarging.discharging = false;  // the flag plays no part
    EXPECT_TRUE(BatterySessionTracker::isValidReading(notDischarging));
}

TEST(BatterySessionTracker, RuntimeEstimateOverTheLast900Seconds) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<double> minutes;
    };
    // Readings every 10 s from 80 to 79 over `span` seconds.
    const auto window = [](double span, double from, double to) {
        std::vector<Step> steps;
        // Rounding up adds a last, shorter step when the span is no multiple of 10: 299 s gives n
        // = 30, and `std::min` below places that reading at 299 instead of 300.
        const int n = static_cast<int>(std::ceil(span / 10));
        for (int i = 0; i <= n; ++i) {
            const double t = std::min(span, i * 10.0);
            // The charge follows a straight line and reaches `to` at the end of the span, so the
            // total drop does not depend on the number of steps.
            steps.push_back({t, onBattery(from - (from - to) * t / span)});
        }
        return steps;
    };
    // The second case uses 1 point in 300 s with 79 left: 79 * 300 = 23700 s, or 395 minutes. The
    // others each miss one condition: at least 300 s of readings, a drop of at least one point,
    // and a result above zero.
    const std::vector<Case> cases{
        {"299 s", window(299, 80, 79), std::nullopt},
        {"300 s from 80 to 79", window(300, 80, 79), 395.0},
        {"a drop under one point", window(300, 80, 79.1), std::nullopt},
        {"from 1 to 0 (zero minutes)", window(300, 1, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatterySessionTracker tracker;
        run(tracker, c.steps);
        const std::optional<double> estimate = tracker.runtimeEstimate();
        // Fatal, because the value is read through the optional just below.
        ASSERT_EQ(estimate.has_value(), c.minutes.has_value());
        if (c.minutes) {
            EXPECT_NEAR(*estimate, *c.minutes, 1e-6);
        }
    }
}

TEST(BatterySessionTracker, RuntimeEstimateWindowAndLimit) {
    // Readings older than 900 s leave the window; one exactly 900 s old stays.
    BatterySessionTracker tracker;
    // The newest reading is at 905, so the window reaches back to 5. Readings 0 to 4 are gone, and
    // the one at 5, exactly 900 s old, is still there.
    run(tracker, drain(0, 905, 90, 0.002));
    EXPECT_EQ(tracker.recent.front().date, at(5));
    EXPECT_EQ(tracker.recent.back().date, at(905));
    // A result above 48 hours is no estimate: 3000 s for one point at 99 % is 4950 minutes.
    tracker.recent = {{at(0), 100}, {at(3000), 99}};
    EXPECT_FALSE(tracker.runtimeEstimate());
    // Set directly, since `ingest` would end the period at a step this long. One point in 1000 s
    // with 99 left makes 99000 s, or 1650 minutes, below the limit of 2880.
    tracker.recent = {{at(0), 100}, {at(1000), 99}};
    ASSERT_TRUE(tracker.runtimeEstimate());
    EXPECT_NEAR(*tracker.runtimeEstimate(), 1650, 1e-9);
}
