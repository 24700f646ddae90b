// The alert rules over scripted readings: sustain runs and their gaps, the hysteresis latch,
// the cooldown (on monotonic time), quiet hours, the master switch, settings changes, the periods
// of Codex windows and calendar months, and the exact texts of every kind of alert.
#include "AlertsFixture.h"

#include "ai/AICalc.h"
#include "ai/AICalendar.h"
#include "alerts/AlertWording.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;
using alertstest::AlertsFixture;
using alertstest::noonMarch10;

namespace {

struct Step {
    double after;                 // seconds since the previous reading
    std::optional<double> value;  // CPU reading; none: unavailable
};

struct SustainCase {
    const char* name;
    double duration;
    std::vector<Step> steps;
    int firesAt; // index of the step that fires; -1: none
};

std::vector<Step> repeat(int count, double after, std::optional<double> value) {
    return std::vector<Step>(static_cast<std::size_t>(count), Step{after, value});
}

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace

TEST(NotificationRules, SustainRunsOverScriptedReadings) {
    // The indexes follow from a first breach at step 0: at one reading a second, step 30 is 30 s
    // later, hence the 31st reading. A break at step 20 starts the new run at step 21, which gives
    // 21 + 30 = 51. With 10 s gaps, step 3 is 30 s after step 0. An 11 s gap makes step 1 the new
    // start, so step 31 fires.
    const std::vector<SustainCase> cases{
        {"95 every second fires at the 31st reading", 30, repeat(40, 1, 95), 30},
        {"one reading of 89 restarts the run", 30, join({repeat(20, 1, 95), repeat(1, 1, 89), repeat(40, 1, 95)}), 51},
        {"one missing reading restarts the run", 30,
         join({repeat(20, 1, 95), repeat(1, 1, std::nullopt), repeat(40, 1, 95)}), 51},
        {"a reading that is not a number restarts the run", 30,
         join({repeat(20, 1, 95), repeat(1, 1, notANumber), repeat(40, 1, 95)}), 51},
        {"a gap of 10 s keeps the run", 30, join({repeat(1, 1, 95), repeat(3, 10, 95)}), 3},
        {"a gap of 11 s restarts it", 30, join({repeat(1, 1, 95), repeat(1, 11, 95), repeat(40, 1, 95)}), 31},
        {"duration 0 fires on the first breach", 0, join({repeat(3, 1, 50), repeat(1, 1, 90)}), 3},
        {"below the threshold never fires", 0, repeat(40, 1, 89.9), -1},
        {"infinity is no reading", 0, repeat(5, 1, std::numeric_limits<double>::infinity()), -1},
    };
    for (const SustainCase& c : cases) {
        SCOPED_TRACE(c.name);
        AlertsFixture f;
        f.enable(NotificationKind::cpu, 90, c.duration);
        int firedAt = -1;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The reading must be in the store before the tick, since the tick evaluates at once.
            f.setCPU(c.steps[i].value);
            f.tickAfter(c.steps[i].after);
            if (firedAt < 0 && f.fired() > 0) {
                firedAt = static_cast<int>(i);
            }
        }
        EXPECT_EQ(firedAt, c.firesAt);
        EXPECT_LE(f.fired(), 1u);
    }
}

TEST(NotificationRules, HysteresisLatchAndRelease) {
    struct Case {
        NotificationKind kind;
        double threshold;
        double breach;
        double holds; // inside the band: keeps the latch
        double clears;
    };
    // The release band is 5 % of the threshold but at least 1: 90 × 0.05 = 4.5 puts the release
    // below 85.5, while 10 × 0.05 = 0.5 is raised to 1 and puts it below 9. The battery rule is
    // mirrored, with 20 + 1 = 21 as the last value that holds.
    const std::vector<Case> cases{
        {NotificationKind::cpu, 90, 95, 85.5, 85.4},   // band 4.5
        {NotificationKind::cpu, 10, 12, 9, 8.9},       // band 1, not 0.5
        {NotificationKind::battery, 20, 20, 21, 21.1}, // at or below; clears above 21
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + " " + std::to_string(c.threshold));
        AlertsFixture f;
        // Duration 0 and a one-minute cooldown leave the latch as the one thing that can hold back
        // a second alert after the loop below.
        f.enable(c.kind, c.threshold, 0, 1);
        const auto feed = [&f, &c](double value) {
            if (c.kind == NotificationKind::battery) {
                BatterySnapshot battery;
                battery.present = true;
                battery.discharging = true;
                battery.chargePct = value;
                f.store.setBattery(battery);
            } else {
                f.setCPU(value);
            }
            f.tickAfter(1);
        };
        feed(c.breach);
        ASSERT_EQ(f.fired(), 1u);
        for (int i = 0; i < 70; ++i) { // past the one-minute cooldown
            feed(c.holds);
        }
        feed(c.breach);
        EXPECT_EQ(f.fired(), 1u) << "still latched";
        feed(notANumber);
        feed(c.clears);
        feed(c.breach);
        EXPECT_EQ(f.fired(), 2u) << "released and fired again";
    }
}

TEST(NotificationRules, NonFiniteReadingsNeitherFireReleaseNorLatch) {
    AlertsFixture f;
    f.enable(NotificationKind::cpu, 90, 0, 1);
    f.setCPU(95);
    f.tickAfter(1);
    ASSERT_EQ(f.fired(), 1u);
    // The ticks are 61 s apart, so the one-minute cooldown is over and only the latch is left to
    // prevent an alert. Minus infinity would lie below the release point of 85.5 if it were
    // compared as a number.
    for (double odd : {notANumber, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}) {
        f.setCPU(odd);
        f.tickAfter(61);
    }
    EXPECT_TRUE(f.rules.gates().begin()->second.latched);
    f.setCPU(95);
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 1u);
}

TEST(NotificationRules, BatteryReadsOnlyOnBatteryPower) {
    AlertsFixture f;
    f.enable(NotificationKind::battery, 20, 0);
    BatterySnapshot battery;
    battery.present = true;
    // Compared unrounded: cut to a whole number, 20.5 would be 20 and would fire.
    battery.chargePct = 20.5;
    battery.isOnBatteryPower = true;
    f.store.setBattery(battery);
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 0u) << "20.5 % is above the threshold";
    battery.chargePct = 15;
    // 15 % is below the threshold, yet on external power there is no battery reading to judge,
    // whatever the charge.
    battery.isCharging = true; // on external power
    battery.isOnBatteryPower = false;
    f.store.setBattery(battery);
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 0u);
    battery.isCharging = false;
    battery.isOnBatteryPower = true;
    f.store.setBattery(battery);
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 1u);
}

TEST(NotificationRules, CooldownClampsAndCountsMonotonicTime) {
    struct Case {
        qint64 cooldown;
        double gap;    // seconds between the two excursions' firing readings
        bool fires;
    };
    // 5000 minutes are held to 1440, one day: without the limit the last case would have to wait
    // 300000 s instead of 86400 s.
    const std::vector<Case> cases{
        {0, 59, false}, {0, 60, true},            // 0 behaves as 1 minute; not strictly less fires
        {1, 60, true},  {5000, 86399, false}, {5000, 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cooldown) + " / " + std::to_string(c.gap));
        AlertsFixture f;
        f.enable(NotificationKind::cpu, 90, 0, c.cooldown);
        f.setCPU(95);
        f.tickAfter(1);
        // 50 is below the release point, so the latch is gone and the cooldown alone decides the
        // next breach.
        f.setCPU(50);
        f.tickAfter(1);
        f.setCPU(95);
        // One second went to the release tick, so gap - 1 puts this reading exactly `gap` seconds
        // after the alert: for 60, fired at 1 s and read again at 2 + 59 = 61 s.
        f.tickAfter(c.gap - 1);
        EXPECT_EQ(f.fired(), c.fires ? 2u : 1u);
    }
}

TEST(NotificationRules, SettingTheWallClockBackDoesNotSilenceTheNextAlert) {
    AlertsFixture f;
    f.enable(NotificationKind::cpu, 90, 0, 1);
    f.setCPU(95);
    f.tickAfter(1);
    ASSERT_EQ(f.fired(), 1u);
    // Moves the wall clock only. Measured by it, the alert would lie almost three hours in the
    // future and the one-minute cooldown would last until the clock caught up.
    f.wall -= 3 * 3600; // the clock is set back three hours
    f.setCPU(50);
    f.tickAfter(1);
    f.setCPU(95);
    // This is 31 monotonic seconds after the alert. The breach withheld here must not latch, or
    // the next tick, 61 s after the alert, could not fire.
    f.tickAfter(30);
    EXPECT_EQ(f.fired(), 1u) << "within the cooldown";
    f.tickAfter(30);
    EXPECT_EQ(f.fired(), 2u) << "a minute of monotonic time has passed";
}

TEST(NotificationRules, DuringCooldownTheRunStartsAtEachTick) {
    AlertsFixture f;
    f.enable(NotificationKind::cpu, 90, 30, 1);
    const double start = f.wall;
    f.setCPU(95);
    // Whole seconds are exact in a double, so these loops stop on the intended second: the first
    // reading is at start + 1 and the last tick here at start + 31.
    while (f.wall < start + 31) {
        f.tickAfter(1);
    }
    ASSERT_EQ(f.fired(), 1u) << "30 s after the first reading";
    f.setCPU(50); // released during the cooldown
    f.tickAfter(1);
    // Breaching again from start + 33 on. Were the run counted from there, it would be 58 s long
    // when the cooldown ends at start + 91 and would fire at once.
    f.setCPU(95);
    // The cooldown ends 60 s after firing (start + 91); the run counts from its last tick
    // (start + 90), so it fires 30 s later.
    while (f.wall < start + 119) {
        f.tickAfter(1);
    }
    EXPECT_EQ(f.fired(), 1u);
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 2u);
}

TEST(NotificationRules, QuietHoursAcrossMidnight) {
    AlertsFixture f;
    f.enable(NotificationKind::cpu, 90, 30, 1);
    // Has to follow enable, which replaces the settings. 22 to 8 wraps past midnight, so both hour
    // 23 and hour 3 are quiet.
    f.editSettings([](NotificationSettings& settings) {
        settings.quietHoursEnabled = true;
        settings.quietStartHour = 22;
        settings.quietEndHour = 8;
    });
    f.wall = noonMarch10() + 10 * 3600 - 20 - 10; // 21:59:30, ticked to 21:59:40 below
    f.setCPU(100);
    f.tickAfter(10);
    // The run begun at 21:59:40 would reach its 30 s at 22:00:10, so it is the quiet hours that
    // hold the alert back.
    while (f.wall < noonMarch10() + 10 * 3600 + 10) { // to 22:00:10
        f.tickAfter(1);
    }
    EXPECT_EQ(f.fired(), 0u);
    // Quiet hours drop the gates and do not merely mute them, so a run cannot build up overnight
    // and fire at the first tick afterwards.
    EXPECT_TRUE(f.rules.gates().empty());
    while (f.wall < noonMarch10() + 20 * 3600) { // through the night to 08:00:00
        f.tickAfter(10);
    }
    EXPECT_EQ(f.fired(), 0u);
    // The end hour is already outside the quiet hours: the run starts at the 08:00:00 tick and is
    // 30 s long at 08:00:30.
    while (f.wall < noonMarch10() + 20 * 3600 + 29) {
        f.tickAfter(1);
    }
    EXPECT_EQ(f.fired(), 0u) << "08:00:29";
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 1u) << "08:00:30";
}

TEST(NotificationRules, MasterSwitchEmptiesGatesAndRestartsRuns) {
    AlertsFixture f;
    f.enable(NotificationKind::cpu, 90, 30);
    f.setCPU(95);
    for (int i = 0; i < 20; ++i) {
        f.tickAfter(1);
    }
    ASSERT_FALSE(f.rules.gates().empty());
    f.editSettings([](NotificationSettings& settings) { settings.enabled = false; });
    for (int i = 0; i < 40; ++i) {
        f.tickAfter(1);
        EXPECT_TRUE(f.rules.gates().empty());
    }
    f.editSettings([](NotificationSettings& settings) { settings.enabled = true; });
    // The first tick after switching on starts the run, so thirty ticks reach 29 s and the next
    // one 30 s.
    for (int i = 0; i < 30; ++i) {
        f.tickAfter(1);
    }
    EXPECT_EQ(f.fired(), 0u) << "the run starts afresh when switched on";
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 1u);
}

TEST(NotificationRules, OnlyChangedRulesLoseTheirGates) {
    struct Case {
        const char* name;
        std::function<void(NotificationSettings&)> edit;
        bool cpuGateKept;
    };
    const std::vector<Case> cases{
        {"CPU threshold 100 (150 clamped) to 95", [](NotificationSettings& s) { s.rules[QStringLiteral("cpu")].threshold = 95; }, false},
        {"cooldown", [](NotificationSettings& s) { s.cooldownMinutes = 5; }, true},
        {"150 to 120, both 100 after clamping",
         [](NotificationSettings& s) { s.rules[QStringLiteral("cpu")].threshold = 120; }, true},
        {"another rule", [](NotificationSettings& s) { s.rules[QStringLiteral("gpu")].threshold = 50; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertsFixture f;
        // Stored as 150 but judged as 100, so a change is measured on the clamped value: 150 to 95
        // drops the gate, 150 to 120 leaves 100 as it was.
        f.enable(NotificationKind::cpu, 150, 30);
        f.editSettings([](NotificationSettings& s) { s.rules[QStringLiteral("gpu")] = {true, 90, 30}; });
        // 100 breaches at a threshold of 100 as well as at 95, so the CPU run goes on after each
        // edit and its gate still has a start time to read.
        f.setCPU(100);
        GPUSnapshot gpu;
        gpu.utilAvailable = true;
        gpu.util = 95;
        f.store.setGpu(gpu);
        f.tickAfter(1);
        // The second tick makes the start of the run older than the present, and the 30 s duration
        // keeps both rules from firing.
        f.tickAfter(1);
        ASSERT_EQ(f.rules.gates().size(), 2u);
        f.editSettings(c.edit);
        f.tickAfter(1);
        // A gate is keyed by kind and window; the CPU rule has no windows of its own and uses
        // overall.
        const auto cpu = f.rules.gates().find({NotificationKind::cpu, NotificationRules::Window::overall});
        ASSERT_NE(cpu, f.rules.gates().end());
        // A kept gate still counts from the first reading; a dropped one started at this tick.
        EXPECT_EQ(cpu->second.since->secondsSinceReference < f.wall, c.cpuGateKept);
    }
}

TEST(NotificationRules, CodexResetReleasesTheSessionLatchButWaitsForTheCooldown) {
    AlertsFixture f;
    f.enable(NotificationKind::codexLimit, 90, 0, 30);
    CodexSnapshot codex;
    codex.usageAvailable = true;
    codex.sessionPct = 95;
    codex.sessionResetAt = Date{f.wall + 3600};
    f.store.setCodex(codex);
    f.tickAfter(1);
    ASSERT_EQ(f.fired(), 1u);
    EXPECT_EQ(f.lastTitle(), QStringLiteral("Codex usage limits · session: 95%"));
    // The reset time identifies the window: a different one releases the latch though the
    // percentage never fell.
    codex.sessionResetAt = Date{f.wall + 7200}; // a new window, still over the threshold
    f.store.setCodex(codex);
    f.tickAfter(1);
    const auto& gate = f.rules.gates().at({NotificationKind::codexLimit, NotificationRules::Window::session});
    EXPECT_FALSE(gate.latched) << "the new window released the latch";
    EXPECT_EQ(f.fired(), 1u) << "the cooldown still holds";
    f.tickAfter(30 * 60);
    EXPECT_EQ(f.fired(), 2u);
}

TEST(NotificationRules, BudgetFiresOncePerCalendarMonth) {
    AlertsFixture f;
    f.enable(NotificationKind::claudeBudget, 100, 0, 1);
    f.state.modifyPrefs([](Prefs& prefs) { prefs.claudeMonthlyBudget = 100; });
    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.costMTDAvailable = true;
    claude.costMTD = 120; // projected well over the budget
    f.store.setClaude(claude);
    f.tickAfter(1);
    ASSERT_EQ(f.fired(), 1u);
    // Each day-long step outlasts the one-minute cooldown, so the latch is what prevents a daily
    // alert. Noon on 10 March plus 21 days is noon on 31 March.
    for (int day = 0; day < 21; ++day) { // to the last day of March, always over budget
        f.tickAfter(86400);
    }
    EXPECT_EQ(f.fired(), 1u);
    // 1 April, 00:00:30 UTC: the new month starts the gate afresh.
    f.wall = Date::fromQDateTime(QDateTime(QDate(2026, 4, 1), QTime(0, 0, 30), QTimeZone::utc())).secondsSinceReference;
    // Cost and budget are unchanged and the reading never fell to release the latch; it is the new
    // month's period that lets this alert through.
    f.tickAfter(1);
    EXPECT_EQ(f.fired(), 2u);
    EXPECT_EQ(monthPeriod(Date{f.wall}, QTimeZone::utc()), QStringLiteral("1-2026-4"));
}

TEST(NotificationRules, TitlesAndBodies) {
    struct Case {
        const char* name;
        NotificationKind kind;
        double threshold;
        double duration;
        std::function<void(AlertsFixture&)> set;
        QString title;
        QString body;
        std::optional<HistoryMetric> history;
        bool opensCosts;
    };
    const auto cpu = [](double value) { return [value](AlertsFixture& f) { f.setCPU(value); }; };
    const std::vector<Case> cases{
        {"cpu", NotificationKind::cpu, 90, 30, cpu(94.4), QStringLiteral("CPU activity: 94%"),
         QStringLiteral("At or above your 90% threshold for 30 seconds."), HistoryMetric::cpu, false},
        {"thermal in Fahrenheit", NotificationKind::thermal, 85, 150,
         [](AlertsFixture& f) {
             // Reading and threshold are both given in °C and converted for the text: 95 × 1.8 +
             // 32 = 203 and 85 × 1.8 + 32 = 185.
             f.state.modifyPrefs([](Prefs& prefs) { prefs.temperatureUnit = TemperatureUnit::fahrenheit; });
             SensorsSnapshot sensors;
             sensors.cpuTempAvailable = true;
             sensors.cpuTempC = 95;
             f.store.setSensors(sensors);
         },
         QStringLiteral("CPU temperature: 203°F"), QStringLiteral("At or above your 185°F threshold for 2 min 30 s."),
         HistoryMetric::cpuTemp, false},
        {"network, more up than down", NotificationKind::network, 20, 3600,
         [](AlertsFixture& f) {
             // Both directions count together: 12000 + 15000 = 27000 KB/s, shown as 27 MB/s.
             // Neither reaches 20 MB/s alone, and the larger one, upload, picks the history
             // metric.
             NetSnapshot net;
             net.rateValid = true;
             net.downKBs = 12000;
             net.upKBs = 15000;
             f.store.setNet(net);
         },
         QStringLiteral("Network transfer: 27 MB/s"), QStringLiteral("At or above your 20 MB/s threshold for 60 min."),
         HistoryMetric::upload, false},
        {"battery", NotificationKind::battery, 20, 0,
         [](AlertsFixture& f) {
             BatterySnapshot battery;
             battery.present = true;
             battery.discharging = true;
             battery.chargePct = 15;
             f.store.setBattery(battery);
         },
         QStringLiteral("Low battery: 15%"), QStringLiteral("At or below your 20% threshold."), HistoryMetric::battery,
         false},
        {"memory, one second", NotificationKind::memory, 80, 1,
         [](AlertsFixture& f) {
             MemSnapshot mem;
             mem.pressureAvailable = true;
             mem.pressurePct = 81;
             f.store.setMem(mem);
         },
         QStringLiteral("Memory pressure: 81%"), QStringLiteral("At or above your 80% threshold for 1 seconds."),
         HistoryMetric::memPressure, false},
        {"codex weekly", NotificationKind::codexLimit, 90, 0,
         [](AlertsFixture& f) {
             CodexSnapshot codex;
             codex.usageAvailable = true;
             codex.hasWeeklyLimit = true;
             codex.weeklyPct = 90;
             codex.weeklyResetAt = Date{f.wall + 86400};
             f.store.setCodex(codex);
         },
         QStringLiteral("Codex usage limits · weekly: 90%"), QStringLiteral("At or above your 90% threshold."),
         HistoryMetric::codexWeekly, false},
        {"claude budget", NotificationKind::claudeBudget, 100, 30,
         [](AlertsFixture& f) {
             f.state.modifyPrefs([](Prefs& prefs) { prefs.claudeMonthlyBudget = 50; });
             ClaudeSnapshot claude;
             claude.scanComplete = true;
             claude.costMTDAvailable = true;
             claude.costMTD = 20; // 9.5 of 31 days gone: about 65 USD projected, 130 %
             f.store.setClaude(claude);
         },
         QString(), QString(), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertsFixture f;
        f.enable(c.kind, c.threshold, c.duration);
        c.set(f);
        // A duration of d seconds needs d + 1 ticks, as the first only starts the run; one spare
        // tick is allowed. The loop stops at the first alert, so f.wall stays at the firing time.
        for (int i = 0; i <= static_cast<int>(c.duration) + 1 && f.fired() == 0; ++i) {
            f.tickAfter(1);
        }
        ASSERT_EQ(f.fired(), 1u);
        const AlertLogEntry& entry = f.state.alertLog().front();
        const VNotification& card = f.state.notifications().back();
        EXPECT_EQ(card.module, module(c.kind));
        EXPECT_EQ(entry.historyMetric, c.history);
        EXPECT_EQ(entry.opensCosts, c.opensCosts);
        EXPECT_EQ(card.opensCosts, c.opensCosts);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(entry.title, c.title);
            EXPECT_EQ(card.body, c.body);
        } else {
            // The expected percentage is worked out for the wall time of the alert, as the
            // projection depends on the date it is made for; 20 and 50 are the cost and the budget
            // set in the case.
            const auto projection = AICalc::monthProjection(Date{f.wall}, AICalendar{}, 20);
            ASSERT_TRUE(projection.has_value());
            const double percent = projection->value / 50 * 100;
            const QString value = QString::number(std::llround(percent)) + QStringLiteral("%");
            EXPECT_EQ(entry.title, QStringLiteral("Claude budget pacing: ") + value);
            EXPECT_EQ(card.body, QStringLiteral("Projected month-end API-equivalent usage is ") + value +
                                     QStringLiteral(" of your budget. This is an estimate, not a bill."));
        }
    }
}

TEST(NotificationRules, ClaudeLimitNeverAlerts) {
    AlertsFixture f;
    // A threshold of 5 with no duration would fire at almost any reading; the rule must not even
    // open a gate.
    f.enable(NotificationKind::claudeLimit, 5, 0);
    f.setCPU(100);
    for (int i = 0; i < 5; ++i) {
        f.tickAfter(1);
    }
    EXPECT_EQ(f.fired(), 0u);
    EXPECT_TRUE(f.rules.gates().empty());
}

TEST(AlertWording, ConditionSentencesAndPeriods) {
    // Durations are rounded to whole seconds first: 0.4 becomes 0 and drops out of the sentence,
    // 59.5 becomes 60 and reads as 1 min.
    EXPECT_EQ(conditionSentence(NotificationKind::cpu, TemperatureUnit::celsius, 90, 0.4),
              QStringLiteral("At or above your 90% threshold."));
    EXPECT_EQ(conditionSentence(NotificationKind::thermal, TemperatureUnit::celsius, 85, 150),
              QStringLiteral("At or above your 85°C threshold for 2 min 30 s."));
    EXPECT_EQ(conditionSentence(NotificationKind::cpu, TemperatureUnit::celsius, 90, 59.5),
              QStringLiteral("At or above your 90% threshold for 1 min."));
    // The argument is in minutes: 300 is five hours, 10080 seven days and 40320 twenty-eight days.
    EXPECT_EQ(codexWindowLabel(300), QStringLiteral("session"));
    EXPECT_EQ(codexWindowLabel(1440), QStringLiteral("daily"));
    EXPECT_EQ(codexWindowLabel(10080), QStringLiteral("weekly"));
    EXPECT_EQ(codexWindowLabel(40320), QStringLiteral("monthly"));
    // The text keeps the fraction of a second, so resets that differ only in the fraction are
    // different periods.
    EXPECT_EQ(resetPeriod(Date::fromUnix(1767225600)), QStringLiteral("1767225600.0"));
    EXPECT_EQ(resetPeriod(Date::fromUnix(1767225600.25)), QStringLiteral("1767225600.25"));
    EXPECT_EQ(monthPeriod(Date::fromUnix(1772323200), QTimeZone::utc()), QStringLiteral("1-2026-3")); // 1 March 2026
    // The same instant is 19:00 on 28 February in New York, so the month depends on the zone
    // passed in.
    EXPECT_EQ(monthPeriod(Date::fromUnix(1772323200), QTimeZone(QByteArrayLiteral("America/New_York"))),
              QStringLiteral("1-2026-2"));
}
