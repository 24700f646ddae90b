// The rules the editor's rows and options show: the space verdict and spacing, the looks each
// module offers with their labels, the current look, readouts and notes.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarLook.h"
#include "editor/SpaceRow.h"
#include "strip/MenuBarStrip.h"
#include "strip/StripMetrics.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;
using M = ModuleID;

// Checks the editor's rules as plain function calls, with no widget built. The space tests follow
// one path: a width estimated from a metric store and the app state becomes a reading, which
// becomes the text and the verdict shown; a spacing is clamped both when it is shown and when it
// is stored. The look tests go from a module's options to their labels and ids, then write a look
// into the state and read it back as the current one.
TEST(SpaceRow, VerdictAtTheThresholdAndWhenHidden) {
    struct Case {
        double estimate;
        bool hidden;
        std::int64_t rounded;
        bool crowded;
        space::Verdict verdict;
    };
    // Crowding is judged on the unrounded estimate: 620.4 rounds to 620 and is still crowded,
    // while exactly 620 fits. Being hidden decides the verdict first, but the crowded flag is kept
    // beside it, as the 700 row shows.
    for (const Case& c : std::vector<Case>{{620, false, 620, false, space::Verdict::fits},
                                           {620.6, false, 621, true, space::Verdict::crowded},
                                           {620.4, false, 620, true, space::Verdict::crowded},
                                           {300.5, false, 301, false, space::Verdict::fits},
                                           {300, true, 300, false, space::Verdict::hidden},
                                           {700, true, 700, true, space::Verdict::hidden}}) {
        const space::SpaceReading reading = space::spaceReading(c.estimate, c.hidden);
        EXPECT_EQ(reading, (space::SpaceReading{c.rounded, c.crowded, c.verdict})) << c.estimate;
    }
    EXPECT_EQ(space::estimateText(space::spaceReading(620.6, false)), QStringLiteral("\u2248 621 px"));
    EXPECT_EQ(space::verdictText(space::Verdict::fits), QStringLiteral("Fits comfortably on most displays."));
    // No screen here has a notch to crowd against.
    EXPECT_EQ(space::verdictText(space::Verdict::crowded), QStringLiteral("May be crowded on a small display."));
}

TEST(SpaceRow, TheEstimateIsTheStripsOwn) {
    MetricStore store(Date::fromUnix(1765700000), nullptr);
    AppState state(false);
    state.setHidden({M::fan});
    state.setDisplayMode(MenuBarDisplayMode::chart, M::cpu);
    state.modifyPrefs([](Prefs& prefs) {
        prefs.compactMenuBar = true;
        prefs.menuBarSpacing = 7.4;
        prefs.clockLayout = ClockLayout::stacked;
    });
    // The stored 7.4 has to reach the strip as the whole number 7. The same hidden set, modes and
    // clock settings go in, or the two widths would differ.
    const double strip = MenuBarStrip::estimatedWidth(state.visibleModules(), state.menuBarDisplayModes(), true,
                                                      state.clockSettings(),
                                                      store.batteryDrain().isRunningDown(store.battery()), 7);
    EXPECT_DOUBLE_EQ(space::estimatedWidth(store, state), strip);
    EXPECT_GT(strip, space::crowdedAbove); // fifteen items do not fit beside a notch
    // Twelve hidden modules leave dash, cpu, mus and clk, few enough to drop under the limit.
    state.setHidden({M::fan, M::gpu, M::mem, M::dsk, M::diskIO, M::net, M::sen, M::gpuTemp, M::bat, M::power, M::cc,
                     M::cx});
    EXPECT_LT(space::estimatedWidth(store, state), space::crowdedAbove);
}

TEST(SpaceRow, ShownAndStoredSpacing) {
    struct Case {
        std::optional<double> stored;
        bool compact;
        int shown;
    };
    // With nothing stored the default depends on the compact setting, 3 or 5. A stored value is
    // rounded and then held to 1 to 10, so 0.4 gives 1 and 6.5 gives 7. NaN and infinity count as
    // nothing stored: infinity shows 5, not the upper end 10.
    for (const Case& c : std::vector<Case>{{std::nullopt, true, 3},
                                           {std::nullopt, false, 5},
                                           {0.4, false, 1},
                                           {12, false, 10},
                                           {6.5, true, 7},
                                           {std::numeric_limits<double>::quiet_NaN(), true, 3},
                                           {std::numeric_limits<double>::infinity(), false, 5}}) {
        Prefs prefs;
        prefs.menuBarSpacing = c.stored;
        prefs.compactMenuBar = c.compact;
        EXPECT_EQ(space::shownSpacing(prefs), c.shown) << c.stored.value_or(-1);
    }
    EXPECT_EQ(space::spacingToStore(0), 1);
    EXPECT_EQ(space::spacingToStore(2.5), 3);
    EXPECT_EQ(space::spacingToStore(11), 10);
    // A value that is not a number has no nearest step, so nothing is stored.
    EXPECT_EQ(space::spacingToStore(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(MenuBarLooks, OptionsAndLabelsPerModule) {
    const auto labels = [](ModuleID module) {
        std::vector<QString> texts;
        for (const MenuBarLook& look : lookOptions(module)) {
            texts.push_back(lookLabel(module, look));
        }
        return texts;
    };
    using V = std::vector<QString>;
    // The comparison covers the order too: number alone, then each chart with the number, then
    // each chart alone.
    EXPECT_EQ(labels(M::cpu), (V{"Number", "Graph + number", "Bars + number", "Cores + number", "Graph", "Bars", "Cores"}));
    EXPECT_EQ(labels(M::net), (V{"Speeds", "Graph + speeds", "Bars + speeds", "Graph", "Bars"}));
    EXPECT_EQ(labels(M::dsk), (V{"Number", "Gauge + number", "Gauge"}));
    EXPECT_EQ(labels(M::bat), (V{"Number", "Drain chart + number", "Drain chart"}));
    for (const ModuleID module : {M::dash, M::mus, M::clk, M::app}) {
        EXPECT_TRUE(lookOptions(module).empty()) << rawValue(module).toStdString();
    }
    // The id joins mode and style with a bar, and a dash stands in when the look has no style.
    EXPECT_EQ((MenuBarLook{MenuBarDisplayMode::numbers, std::nullopt}).id(), QStringLiteral("numbers|-"));
    EXPECT_EQ((MenuBarLook{MenuBarDisplayMode::chart, MenuBarChartStyle::cores}).id(), QStringLiteral("chart|cores"));
}

TEST(MenuBarLooks, CurrentLookAndChoosingOne) {
    AppState state(false);
    state.setDisplayMode(MenuBarDisplayMode::chart, M::dsk);
    EXPECT_EQ(lookLabel(M::dsk, currentLook(state, M::dsk)), QStringLiteral("Gauge"));

    selectLook(state, M::cpu, {MenuBarDisplayMode::chart, MenuBarChartStyle::cores});
    EXPECT_EQ(state.displayMode(M::cpu), MenuBarDisplayMode::chart);
    EXPECT_EQ(state.chartStyle(M::cpu), MenuBarChartStyle::cores);
    // Number changes only the mode: the stored style stays for later.
    selectLook(state, M::cpu, {MenuBarDisplayMode::numbers, std::nullopt});
    EXPECT_EQ(state.displayMode(M::cpu), MenuBarDisplayMode::numbers);
    EXPECT_EQ(state.chartStyle(M::cpu), MenuBarChartStyle::cores);
    // The cores style is still stored here, yet the current look carries no style in numbers mode,
    // which makes it equal to the look just chosen.
    EXPECT_EQ(currentLook(state, M::cpu), (MenuBarLook{MenuBarDisplayMode::numbers, std::nullopt}));
}

TEST(MenuBarLooks, ReadoutsAndNotes) {
    EXPECT_EQ(readoutChoices(M::mem), (std::vector<MenuBarReadout>{MenuBarReadout::standard, MenuBarReadout::memoryUsed}));
    EXPECT_EQ(readoutChoices(M::bat).size(), 4u);
    // Having no choice is given as an empty list, not as a list holding only the standard readout.
    EXPECT_TRUE(readoutChoices(M::net).empty());
    EXPECT_TRUE(readoutChoices(M::cpu).empty());
    for (const ModuleID module : {M::dash, M::dsk, M::sen, M::bat, M::mus}) {
        EXPECT_TRUE(itemNote(module).has_value()) << rawValue(module).toStdString();
    }
    EXPECT_FALSE(itemNote(M::cpu).has_value());
    EXPECT_FALSE(itemNote(M::clk).has_value());
}
