// The on-battery drain series: sampling, restarts, grace, the views' test and the chart helpers.
#include "core/BatteryDrainSeries.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// A reading taken on battery power with the charge falling, the kind that starts or extends a
// series.
BatterySnapshot draining(double charge) {
    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = charge;
    battery.discharging = true;
    battery.isOnBatteryPower = true;
    return battery;
}

// A charging reading on external power. It adds no sample, and it ends a running series once the
// grace time is over.
BatterySnapshot plugged(double charge) {
    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = charge;
    battery.isCharging = true;
    battery.isOnBatteryPower = false;
    return battery;
}

Date t(double seconds) { return Date::fromSecondsSinceReference(seconds); }

} // namespace

TEST(BatteryDrain, SamplesAtMostOncePerMinute) {
    BatteryDrain drain;
    drain.update(draining(80), t(1000));
    EXPECT_EQ(drain.charges, (std::vector<double>{80}));
    EXPECT_EQ(drain.startedAt, t(1000));
    EXPECT_EQ(drain.lastSampleAt, t(1000));
    EXPECT_EQ(drain.lastRunningDownAt, t(1000));

    // At 59.9 s no sample is added, yet lastRunningDownAt moves on. The two times are kept apart,
    // because one spaces the samples and the other tells when the battery was last seen draining.
    drain.update(draining(79.5), t(1059.9));
    EXPECT_EQ(drain.charges.size(), 1u);
    EXPECT_EQ(drain.lastRunningDownAt, t(1059.9));
    drain.update(draining(79.5), t(1060));
    EXPECT_EQ(drain.charges, (std::vector<double>{80, 79.5}));
    EXPECT_EQ(drain.lastSampleAt, t(1060));
}

TEST(BatteryDrain, RestartsOnARiseOrALongGap) {
    BatteryDrain drain;
    drain.update(draining(50), t(0));
    // A rise of 1.9 is tolerated and the series goes on. The next reading is 2 above this sample,
    // which is enough to start over with that reading alone.
    drain.update(draining(51.9), t(60));
    EXPECT_EQ(drain.charges, (std::vector<double>{50, 51.9}));
    drain.update(draining(53.9), t(120));
    EXPECT_EQ(drain.charges, (std::vector<double>{53.9})); // rose by 2 from the last sample
    EXPECT_EQ(drain.startedAt, t(120));

    drain.update(draining(53), t(1020)); // exactly 900 s later: continues
    EXPECT_EQ(drain.charges.size(), 2u);
    drain.update(draining(52), t(1920.5)); // 900.5 s later: starts over
    EXPECT_EQ(drain.charges, (std::vector<double>{52}));
    EXPECT_EQ(drain.startedAt, t(1920.5));
}

TEST(BatteryDrain, ClampsKeepsTheNewest180AndClearsWithoutABattery) {
    BatteryDrain drain;
    drain.update(draining(100.4), t(0));
    EXPECT_EQ(drain.charges.back(), 100);
    BatteryDrain low;
    low.update(draining(-1), t(0));
    EXPECT_EQ(low.charges.back(), 0);

    // 200 samples a minute apart overflow the limit of 180, so the oldest 20 are dropped and the
    // first one kept is i = 20, with a charge of 98.
    BatteryDrain long_;
    for (int i = 0; i < 200; ++i) {
        long_.update(draining(100 - i * 0.1), t(i * 60.0));
    }
    ASSERT_EQ(long_.charges.size(), 180u);
    EXPECT_DOUBLE_EQ(long_.charges.front(), 100 - 20 * 0.1);

    // A default snapshot reports no battery. That clears the whole record, times included, and so
    // does a charge that is not a number.
    BatterySnapshot gone;
    long_.update(gone, t(200 * 60.0));
    EXPECT_EQ(long_, BatteryDrain{});
    drain.update(draining(std::nan("")), t(10));
    EXPECT_EQ(drain, BatteryDrain{});
}

TEST(BatteryDrain, GraceAfterTheChargerIsConnected) {
    BatteryDrain drain;
    drain.update(draining(70), t(0));
    // The grace runs from the last draining reading at 0, not from the previous update: 20 s keeps
    // the series, while 20.5 s clears it, only half a second after this call.
    drain.update(plugged(70), t(20));
    EXPECT_EQ(drain.charges.size(), 1u);
    drain.update(plugged(70), t(20.5));
    EXPECT_EQ(drain, BatteryDrain{});

    BatteryDrain idle;
    idle.update(plugged(70), t(0));
    EXPECT_EQ(idle, BatteryDrain{});
}

TEST(BatteryDrain, SettingTheWallClockBackDoesNotStallSampling) {
    BatteryDrain drain;
    // The third argument counts the seconds that really pass, and spacing and gaps follow it. By
    // the wall clock the second reading would come 3540 s before the first, and the third 7260 s
    // after the second, far beyond the 900 s gap.
    drain.update(draining(90), t(10000), 0);
    // The wall clock goes back an hour while a minute really passes.
    drain.update(draining(89), t(10000 - 3600 + 60), 60);
    EXPECT_EQ(drain.charges, (std::vector<double>{90, 89}));
    // And forward an hour while a minute passes: no false gap restart.
    drain.update(draining(88), t(10000 + 3600 + 120), 120);
    EXPECT_EQ(drain.charges, (std::vector<double>{90, 89, 88}));
}

TEST(BatteryDrain, RunningDownForTheViews) {
    BatteryDrain drain;
    // On external power but not charging. This counts as running down only once the drain has been
    // seen for 20 s: 19 is too short, 20 is enough.
    BatterySnapshot external = plugged(60);
    external.isCharging = false;
    drain.update(draining(60), t(0));
    drain.update(draining(60), t(19));
    EXPECT_FALSE(drain.isRunningDown(external));
    drain.update(draining(60), t(20));
    EXPECT_TRUE(drain.isRunningDown(external));

    // Charging rules it out even while the snapshot says the machine is on battery power.
    BatterySnapshot onBatteryCharging = draining(60);
    onBatteryCharging.discharging = false;
    onBatteryCharging.isCharging = true;
    EXPECT_FALSE(drain.isRunningDown(onBatteryCharging));
    EXPECT_TRUE(drain.isRunningDown(draining(60)));
    BatterySnapshot none;
    EXPECT_FALSE(drain.isRunningDown(none));
}

TEST(BatteryDrain, ChartHelpers) {
    BatteryDrain drain;
    EXPECT_TRUE(drain.resampled(0, 50).empty());
    EXPECT_EQ(drain.resampled(5, 50), (std::vector<double>{50}));
    drain.charges = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // With the live charge there are ten values; four buckets cover 0-1, 2-4, 5-6, 7-9.
    EXPECT_EQ(drain.resampled(4, 9), (std::vector<double>{0.5, 3, 5.5, 8}));
    // A live charge that is not a number is left out, and nine values for twenty buckets are not
    // stretched.
    EXPECT_EQ(drain.resampled(20, std::nan("")).size(), 9u);

    struct Text {
        double minutes;
        std::optional<QString> text;
    };
    // Minutes are rounded before they are split, so 59.5 becomes 1h00. Hours stop at 99 while the
    // minutes stay: 6001 is 100 h 1 min and reads 99h01. Negative zero is not taken as negative.
    for (const Text& c : {Text{0.4, QStringLiteral("0m")}, Text{45, QStringLiteral("45m")},
                          Text{59.5, QStringLiteral("1h00")}, Text{125, QStringLiteral("2h05")},
                          Text{6001, QStringLiteral("99h01")}, Text{-1, std::nullopt}, Text{std::nan(""), std::nullopt},
                          Text{-0.0, QStringLiteral("0m")}}) {
        EXPECT_EQ(BatteryDrain::durationText(c.minutes), c.text) << c.minutes;
    }

    using Range = std::pair<double, double>;
    // The highest charge is the top and the range spans at least 20: 50 gives 30 to 50. Since the
    // bottom cannot go below 0, a charge of 10 raises the top to 20. Values that are not numbers
    // are skipped.
    EXPECT_EQ(BatteryDrain::chartRange({}), (Range{0, 100}));
    EXPECT_EQ(BatteryDrain::chartRange({50}), (Range{30, 50}));
    EXPECT_EQ(BatteryDrain::chartRange({95, 96}), (Range{76, 96}));
    EXPECT_EQ(BatteryDrain::chartRange({10}), (Range{0, 20}));
    EXPECT_EQ(BatteryDrain::chartRange({std::nan(""), 50}), (Range{30, 50}));
}
