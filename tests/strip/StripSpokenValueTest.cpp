// Chart descriptions and the spoken value of strip items with and without a screen reader.
#include "strip/StripSpokenValue.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "StripTestPrinting.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace kestrevane;

namespace {

// Plain number formatter handed to chartSummary. It adds no unit, so the expected summaries below
// contain bare figures such as "current 2".
QString percent(double v) { return QString::number(v); }
} // namespace

// The expected words depend on where a series starts and ends, not on what happens between: {0,
// 100, 5} peaks at 100 and is still steady.
TEST(StripSpokenValue, TrendWords) {
    // Here 8 % of the span is only 0.024, so the floor of 0.5 decides, and a change of 0.3 stays
    // below it.
    EXPECT_EQ(trendWord(std::vector<double>{10, 10.3}), QStringLiteral("steady")); // threshold at least 0.5
    EXPECT_EQ(trendWord(std::vector<double>{0, 100}), QStringLiteral("rising"));
    EXPECT_EQ(trendWord(std::vector<double>{100, 50, 0}), QStringLiteral("falling"));
    EXPECT_EQ(trendWord(std::vector<double>{0, 100, 5}), QStringLiteral("steady")); // 5 is within 8 % of the span
    // Only one readable value remains, and a single reading has no direction.
    EXPECT_EQ(trendWord(std::vector<double>{notANumber, 4}), QStringLiteral("trend not available"));
}

TEST(StripSpokenValue, Summaries) {
    EXPECT_EQ(chartSummary("CPU usage", std::vector<double>{notANumber}, percent), QStringLiteral("CPU usage: no readings"));
    // The unreadable entry is skipped for the range as well as the trend. The last value is 2 and
    // the first is 3; that drop of 1 exceeds the 0.5 floor, so the word is falling even though the
    // series rose from 1 to 2 at the end.
    EXPECT_EQ(chartSummary("Fan", std::vector<double>{3, notANumber, 1, 2}, percent),
              QStringLiteral("Fan: current 2, falling; range 1 to 3"));
}

// One presentation is built after the store is filled and then spoken in several display modes, so
// the differences between the expected texts come only from the mode and the screen reader flag.
TEST(StripSpokenValue, DescriptionsPerMode) {
    MetricStore store(Date::fromUnix(1765700000), nullptr);
    AppState state(false);
    CPUSnapshot cpu;
    cpu.usageAvailable = true;
    cpu.total = 40;
    cpu.eCores = 4;
    // No cpuEfficiency history is pushed in this test, so the 12 per cent in the expected chart
    // text can only come from this snapshot field.
    cpu.efficiencyShare = 12;
    store.setCpu(cpu);
    for (const double v : {10.0, 20.0, 40.0}) {
        store.push(HistoryKey::cpu, v);
    }
    const StripPresentation p = StripPresentation::make(ModuleID::cpu, store, state);
    const QString chart = QStringLiteral("CPU usage: current 40 per cent, rising; range 10 per cent to 40 per cent. "
                                         "Efficiency cores carry 12 per cent of the load, drawn as the lighter band");
    EXPECT_EQ(stripSpokenValue(ModuleID::cpu, store, state, p, MenuBarDisplayMode::numbersAndChart, true),
              QStringLiteral("40 per cent utilised. Chart: ") + chart);
    // In chart mode the description stands alone, without the leading "40 per cent utilised"; the
    // current reading is still heard as part of the chart summary.
    EXPECT_EQ(stripSpokenValue(ModuleID::cpu, store, state, p, MenuBarDisplayMode::chart, true), chart);
    EXPECT_EQ(stripSpokenValue(ModuleID::cpu, store, state, p, MenuBarDisplayMode::numbers, true),
              QStringLiteral("40 per cent utilised"));
    // Without a screen reader, chart mode speaks the plain value and leaves the long description
    // out.
    EXPECT_EQ(stripSpokenValue(ModuleID::cpu, store, state, p, MenuBarDisplayMode::chart, false),
              QStringLiteral("40 per cent utilised"));
    // A loading item speaks only its value.
    const StripPresentation loading = StripPresentation::loading("Loading CPU usage");
    // The store still holds the three CPU readings, so it is the loading presentation, not a lack
    // of data, that keeps the chart out of the spoken text.
    EXPECT_EQ(stripSpokenValue(ModuleID::cpu, store, state, loading, MenuBarDisplayMode::numbersAndChart, true),
              QStringLiteral("Loading CPU usage"));
    // The disk describes its gauge; the clock has no chart.
    DiskSnapshot disk;
    disk.totalGB = 500;
    disk.usedPct = 91;
    store.setDisk(disk);
    const StripPresentation diskValue = StripPresentation::make(ModuleID::dsk, store, state);
    // The level is part of the description: 91 per cent used is expected to be spoken as a
    // warning.
    EXPECT_EQ(stripChartDescription(ModuleID::dsk, store, state, diskValue, true),
              QStringLiteral("Capacity gauge, 91 per cent used. warning level"));
}

// Staleness can be mentioned twice, once by the chart description and once by the presentation's
// diagnostic reason. The reason is appended only when its text is not already in the description.
TEST(StripSpokenValue, StaleChartOnlyAddsItsReasonOnce) {
    MetricStore store(Date::fromUnix(1765700000), nullptr);
    AppState state(false);
    CodexSnapshot codex = CodexSnapshot::empty();
    codex.scanComplete = true;
    codex.usageAvailable = true;
    codex.sessionPct = 20;
    codex.stale = true;
    store.setCodex(codex);
    // A single reading makes both ends of the range 20 and leaves the trend unavailable. Although
    // it is pushed under cxWeek, the expected label is "Session limit", as the snapshot above sets
    // only a session percentage.
    store.push(HistoryKey::cxWeek, 20);
    const StripPresentation p = StripPresentation::make(ModuleID::cx, store, state);
    EXPECT_EQ(stripSpokenValue(ModuleID::cx, store, state, p, MenuBarDisplayMode::chart, true),
              QStringLiteral("Session limit: current 20 per cent, trend not available; range 20 per cent to 20 per "
                             "cent. data is stale. Codex usage is stale"));
    // A reason the description already holds is not repeated.
    StripPresentation contained = p;
    contained.diagnosticReason = QStringLiteral("data is stale");
    // Only the reason differs from the first check, so the shorter result shows that the
    // comparison is made on the text itself.
    EXPECT_EQ(stripSpokenValue(ModuleID::cx, store, state, contained, MenuBarDisplayMode::chart, true),
              QStringLiteral("Session limit: current 20 per cent, trend not available; range 20 per cent to 20 per "
                             "cent. data is stale"));
}

TEST(StripSpokenValue, BatteryDescribesTheChargeSinceUnplugged) {
    MetricStore store(Date::fromUnix(1765700000), nullptr);
    AppState state(false);
    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = 70;
    battery.discharging = true;
    store.setBattery(battery);
    BatteryDrain drain;
    // The description starts from the first entry, 88, but ends at the battery's live charge of 70
    // rather than the last entry, 74.
    drain.charges = {88, 80, 74};
    // This is 45 and a half minutes ago; the expected "45 minutes" shows that the part minute is
    // dropped, not rounded up.
    drain.startedAt = store.now().adding(-45 * 60 - 30);
    store.setBatteryDrain(drain);
    const StripPresentation p = StripPresentation::make(ModuleID::bat, store, state);
    EXPECT_EQ(stripChartDescription(ModuleID::bat, store, state, p, false),
              QStringLiteral("Charge since unplugged 45 minutes ago: from 88 per cent to 70 per cent. 70 per cent"));
}

// A reading that cannot be read shows "—" and is spoken as unavailable: never as a number it is
// not ("0 MB free"), never as the dash, in any display mode, with and without a screen reader.
TEST(StripSpokenValue, UnreadableReadingsAreSpokenAsUnavailable) {
    // It has to stay constexpr: the setup lambdas capture nothing, and they may read a local
    // variable this way only because its value is a compile-time constant.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // One row of the table. setup puts the unreadable reading into a new store and may pick a
    // readout; shown is compared with the presentation's primary text and spoken with its
    // accessibility value.
    struct Case {
        const char* name;
        ModuleID module;
        std::function<void(MetricStore&, AppState&)> setup;
        QString shown;
        QString spoken;
    };
    const std::vector<Case> cases = {
        {"free disk space", ModuleID::dsk,
         [](MetricStore& s, AppState& a) {
             DiskSnapshot d;
             d.totalGB = 500;
             d.usedPct = 40;
             // Total and used share remain readable, so 300 GB free could be worked out from them.
             // The row expects "unavailable" instead of such a derived figure.
             d.freeGB = notANumber;
             s.setDisk(d);
             a.setReadout(MenuBarReadout::diskFree, ModuleID::dsk);
         },
         "—", "Free space unavailable"},
        {"memory in use", ModuleID::mem,
         [](MetricStore& s, AppState& a) {
             MemSnapshot m;
             m.totalGB = 16;
             m.usedGB = notANumber;
             m.pressureAvailable = true;
             m.pressurePct = 30;
             s.setMem(m);
             // The history has a finite reading while the current value has none, so the chart
             // modes are tried with the two disagreeing. Pressure is readable too and must still
             // be spoken.
             s.push(HistoryKey::memUsed, 50);
             a.setReadout(MenuBarReadout::memoryUsed, ModuleID::mem);
         },
         "—", "Memory in use unavailable, pressure normal"},
        {"memory total", ModuleID::mem,
         [](MetricStore& s, AppState& a) {
             MemSnapshot m;
             // An infinite total must not spoil the amount in use, which is readable by itself and
             // is still shown as 9.4G.
             m.totalGB = infinity;
             m.usedGB = 9.4;
             m.pressureAvailable = true;
             m.pressurePct = 30;
             s.setMem(m);
             a.setReadout(MenuBarReadout::memoryUsed, ModuleID::mem);
         },
         "9.4G", "9.4 gigabytes in use, pressure normal"},
        {"tokens today", ModuleID::cc,
         [](MetricStore& s, AppState&) {
             ClaudeSnapshot c;
             c.scanComplete = true;
             c.tokensToday = notANumber;
             s.setClaude(c);
         },
         "—", "Tokens today unavailable"},
        {"hottest core", ModuleID::sen,
         [](MetricStore& s, AppState& a) {
             SensorsSnapshot t;
             t.cpuTempAvailable = true;
             t.cpuTempC = 50;
             // With the hottest core unreadable, the chosen readout falls back to the average and
             // says so: 50 °C * 9 / 5 + 32 = 122 °F.
             t.cpuHottestC = infinity;
             s.setSensors(t);
             s.push(HistoryKey::tmp, 50);
             a.setReadout(MenuBarReadout::cpuHottest, ModuleID::sen);
         },
         "122°", "CPU average 122 degrees Fahrenheit"},
        {"disk activity", ModuleID::diskIO,
         [](MetricStore& s, AppState&) {
             DiskSnapshot d;
             d.ioAvailable = true;
             // Only one half of the pair is unreadable. The primary text keeps the bare "R"
             // without a figure, and the write rate is still spoken.
             d.readMBs = notANumber;
             d.writeMBs = 2;
             s.setDisk(d);
             s.push(HistoryKey::dskR, 1);
         },
         "R", "Read unavailable, write 2.0 megabytes per second"},
        {"efficiency share", ModuleID::cpu,
         [](MetricStore& s, AppState&) {
             CPUSnapshot c;
             c.usageAvailable = true;
             c.total = 40;
             c.eCores = 4;
             // The utilisation text does not depend on this share; the chart description does, so
             // the check for "carry unavailable" in the loop below is the one that guards this
             // row.
             c.efficiencyShare = notANumber;
             s.setCpu(c);
             for (const double v : {40.0, 40.0, 40.0}) {
                 s.push(HistoryKey::cpu, v);
             }
         },
         "40%", "40 per cent utilised"},
        {"charge when unplugged", ModuleID::bat,
         [](MetricStore& s, AppState&) {
             BatterySnapshot b;
             b.present = true;
             b.chargePct = 70;
             b.discharging = true;
             s.setBattery(b);
             BatteryDrain drain;
             // The unreadable charge is placed first because that is where the chart description
             // takes its starting figure; the loop below rejects "from unavailable".
             drain.charges = {notANumber, 72, 70};
             drain.startedAt = s.now().adding(-600);
             s.setBatteryDrain(drain);
         },
         "70%", "70 per cent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store and state are made anew for each row, so a readout or snapshot set by one row
        // cannot affect the next.
        MetricStore store(Date::fromUnix(1765700000), nullptr);
        AppState state(false);
        c.setup(store, state);
        const StripPresentation p = StripPresentation::make(c.module, store, state);
        EXPECT_EQ(p.primary, c.shown);
        EXPECT_EQ(p.accessibilityValue, c.spoken);
        // The exact texts are checked once above; here each display mode is combined with both
        // reader settings, because the chart text appears only in some of those combinations.
        for (const MenuBarDisplayMode mode : allMenuBarDisplayModes) {
            for (const bool screenReader : {false, true}) {
                const QString spoken = stripSpokenValue(c.module, store, state, p, mode, screenReader);
                // These are plain, case-sensitive substring searches, so wording that merely
                // contains "inf" or "nan", such as "information", would fail as well. The space in
                // " 0 MB" lets "10 MB" pass.
                EXPECT_FALSE(spoken.contains(QStringLiteral("—")) || spoken.contains(QStringLiteral("nan")) ||
                             spoken.contains(QStringLiteral("inf")) || spoken.contains(QStringLiteral(" 0 MB")) ||
                             spoken.contains(QStringLiteral("carry unavailable")) ||
                             spoken.contains(QStringLiteral("from unavailable")))
                    << spoken.toStdString();
            }
        }
    }
}
