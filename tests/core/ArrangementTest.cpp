// Module arrangement, per-module menu-bar settings, the first-run fit and derived looks.
#include "EventLoopWait.h"
#include "core/AppState.h"
#include "core/Persistence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;
using testsupport::SignalCounter;
using M = ModuleID;

namespace {
// Spells out an expected order as a vector, so that EXPECT_EQ can compare it with the vector that
// order() returns.
std::vector<ModuleID> ids(std::initializer_list<ModuleID> list) { return std::vector<ModuleID>(list); }
} // namespace

// Covers a move towards the front, a move towards the back, a move onto itself and a move of a
// module that the order does not hold.
TEST(Arrangement, MoveModulePlacesItJustBeforeTheTarget) {
    AppState state(false);
    // With cpu taken out, the default order begins dash, gpu; putting cpu back in front of dash
    // gives cpu, dash, gpu.
    state.moveModule(M::cpu, M::dash);
    EXPECT_EQ(std::vector<ModuleID>(state.order().begin(), state.order().begin() + 3), ids({M::cpu, M::dash, M::gpu}));

    AppState forward(false);
    // A move towards the back shows that the target's place counts after the removal. clk is last
    // of 16, at index 15; once dash is taken out it sits at 14, so dash goes in at 14 and clk
    // returns to 15. Inserting at the old 15 would put dash behind clk.
    forward.moveModule(M::dash, M::clk);
    const auto& order = forward.order();
    EXPECT_EQ(order[order.size() - 2], M::dash);
    EXPECT_EQ(order.back(), M::clk);

    AppState same(false);
    SignalCounter changes(&same, &AppState::orderChanged);
    // Moving a module onto itself still takes it out and puts it back, so listeners hear
    // orderChanged twice although the order ends up the same.
    same.moveModule(M::gpu, M::gpu);
    EXPECT_EQ(same.order(), defaultModuleOrder());
    EXPECT_EQ(changes.take(), 2); // two in-place edits
    // app has no place in the default order, so there is nothing to move: no signal is sent and
    // the order stays as it was. The count starts from zero here because take() has just emptied
    // it.
    same.moveModule(M::app, M::cpu);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(same.order(), defaultModuleOrder());
}

// Hiding has a side effect on the open panel, and it works one way: showing the module again does
// not reopen what hiding it closed.
TEST(Arrangement, HidingTheOpenModuleClosesItsPanel) {
    AppState state(false);
    state.setActive(M::net);
    state.toggleHidden(M::net);
    EXPECT_TRUE(state.hidden().count(M::net));
    EXPECT_FALSE(state.active().has_value());
    state.toggleHidden(M::net);
    EXPECT_FALSE(state.hidden().count(M::net));
    EXPECT_FALSE(state.active().has_value());
}

TEST(Arrangement, StepActiveWrapsThroughTheVisibleModules) {
    AppState state(false);
    // A short order with nothing hidden makes both ends easy to reach: cpu is first and net is
    // last among the visible modules.
    state.setOrder(ids({M::cpu, M::mem, M::net}));
    state.setHidden({});
    struct Case {
        std::optional<ModuleID> from;
        int step;
        ModuleID expected;
    };
    // net +1 and cpu -1 wrap round the ends. app is not in the order but acts as if it stood
    // between the last module and the first, so -1 gives net and +1 gives cpu. With no open
    // module, or with one that is neither app nor in the order, such as gpu, either direction
    // starts at cpu.
    const Case cases[] = {
        {M::net, +1, M::cpu}, {M::cpu, -1, M::net}, {M::app, -1, M::net}, {M::app, +1, M::cpu},
        {std::nullopt, -1, M::cpu}, {std::nullopt, +1, M::cpu}, {M::gpu, -1, M::cpu}, {M::mem, +1, M::net},
    };
    for (const Case& c : cases) {
        state.setActive(c.from);
        state.stepActive(c.step);
        EXPECT_EQ(state.active(), c.expected);
    }
    // With every module hidden there is nowhere to step, so the active module stays empty instead
    // of landing on a hidden one.
    state.setHidden({M::cpu, M::mem, M::net});
    state.setActive(std::nullopt);
    state.stepActive(1);
    EXPECT_FALSE(state.active().has_value());
}

TEST(Arrangement, FirstRunFitFollowsTheScreens) {
    // What a narrow menu bar hides. bat is not in this set, and each case below that expects the
    // set has a battery.
    const std::set<ModuleID> cramped{M::gpu, M::dsk, M::diskIO, M::sen, M::gpuTemp, M::fan, M::power, M::cc, M::cx, M::mus};
    auto battery = [] { return true; };
    auto noBattery = [] { return false; };
    struct Case {
        const char* name;
        std::vector<ScreenDescription> screens;
        bool hasBattery;
        std::set<ModuleID> hidden;
        bool compact;
    };
    std::set<ModuleID> defaultsAndBattery = defaultHiddenModules();
    defaultsAndBattery.insert(M::bat);
    // A main screen 1512 wide gets the cramped set, while 1600 is already wide enough. The main
    // screen counts wherever it is listed, and the first one counts if none is flagged. The second
    // case shows the exception: the main screen is 1920 wide, yet a notched second screen still
    // brings the cramped fit. The last case has a narrow second screen without a notch, and that
    // one changes nothing.
    const Case cases[] = {
        {"narrow laptop", {{1512, 0, true}}, true, cramped, true},
        {"wide main, notched second", {{1920, 0, true}, {1512, 32, false}}, true, cramped, true},
        {"exactly 1600", {{1600, 0, true}}, true, defaultHiddenModules(), false},
        {"desktop without battery", {{1600, 0, true}}, false, defaultsAndBattery, false},
        {"narrow main listed second", {{2560, 0, false}, {1440, 0, true}}, true, cramped, true},
        {"no main flagged: first decides", {{2560, 0, false}, {1440, 0, false}}, true, defaultHiddenModules(), false},
    };
    for (const Case& c : cases) {
        auto fit = AppState::firstRunMenuBarFit(c.screens, c.hasBattery ? std::function<bool()>(battery)
                                                                         : std::function<bool()>(noBattery));
        ASSERT_TRUE(fit.has_value()) << c.name;
        EXPECT_EQ(fit->hidden, c.hidden) << c.name;
        EXPECT_EQ(fit->compact, c.compact) << c.name;
    }
    // Without a screen there is nothing to measure, so no fit is returned, which differs from a
    // fit that hides nothing.
    EXPECT_FALSE(AppState::firstRunMenuBarFit({}, battery).has_value());
}

TEST(Arrangement, ACrampedFirstLaunchAlsoGetsTheTimeLayout) {
    AppState state(false);
    // Seconds are off in both states of this test, so the different clock layouts below come from
    // the screen width alone.
    state.modifyPrefs([](Prefs& p) { p.showSeconds = false; });
    // The returned set is the one now stored in the state, so a caller can use it without asking
    // the state again.
    auto hidden = state.applyFirstRunMenuBarFit({{1512, 0, true}}, [] { return true; });
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(*hidden, state.hidden());
    EXPECT_TRUE(state.prefs().compactMenuBar);
    EXPECT_EQ(state.order(), defaultModuleOrder()); // the fit never reorders
    // The fit has to come before this call: a clock layout that is already stored is not replaced
    // by a later fill, so filling first would settle the layout before the screen had been looked
    // at.
    state.fillDefaultClockLayout();
    EXPECT_EQ(state.prefs().clockLayout, ClockLayout::time);

    AppState wide(false);
    wide.modifyPrefs([](Prefs& p) { p.showSeconds = false; });
    wide.applyFirstRunMenuBarFit({{2560, 0, true}}, [] { return true; });
    wide.fillDefaultClockLayout();
    EXPECT_EQ(wide.prefs().clockLayout, ClockLayout::dateTime);
    wide.modifyPrefs([](Prefs& p) { p.showSeconds = true; });
    wide.fillDefaultClockLayout(); // a stored layout stays
    EXPECT_EQ(wide.prefs().clockLayout, ClockLayout::dateTime);
    EXPECT_FALSE(wide.applyFirstRunMenuBarFit({}).has_value());
}

// Per-module settings are checked on the way in and on the way out: a value that a module cannot
// show is either not stored or read back as that module's fallback.
TEST(Arrangement, DisplayModesChartStylesAndReadouts) {
    AppState state(false);
    EXPECT_EQ(state.displayMode(M::net), MenuBarDisplayMode::numbers);
    EXPECT_EQ(state.displayMode(M::clk), MenuBarDisplayMode::numbersAndChart);
    // clk offers no choice of display mode. It reads as numbersAndChart whatever is asked for, and
    // the attempt leaves no entry in the map.
    state.setDisplayMode(MenuBarDisplayMode::chart, M::clk);
    EXPECT_EQ(state.displayMode(M::clk), MenuBarDisplayMode::numbersAndChart);
    EXPECT_TRUE(state.menuBarDisplayModes().empty());
    state.setDisplayMode(MenuBarDisplayMode::chart, M::cpu);
    EXPECT_EQ(state.displayMode(M::cpu), MenuBarDisplayMode::chart);
    // Replacing drops the earlier cpu entry, because the new map does not name it, and filters the
    // new one: mus has no display modes, so only gpu remains.
    state.replaceDisplayModes({{M::mus, MenuBarDisplayMode::numbers}, {M::gpu, MenuBarDisplayMode::chart}});
    EXPECT_EQ(state.menuBarDisplayModes(), (std::map<ModuleID, MenuBarDisplayMode>{{M::gpu, MenuBarDisplayMode::chart}}));

    // The shared style applies to a module only if that module can draw it. cores suits cpu, while
    // gpu falls back to bars until it gets a style of its own.
    state.modifyPrefs([](Prefs& p) { p.menuBarChartStyle = MenuBarChartStyle::cores; });
    EXPECT_EQ(state.chartStyle(M::cpu), MenuBarChartStyle::cores);
    EXPECT_EQ(state.chartStyle(M::gpu), MenuBarChartStyle::bars);
    state.setChartStyle(MenuBarChartStyle::line, M::gpu);
    EXPECT_EQ(state.chartStyle(M::gpu), MenuBarChartStyle::line);
    state.setChartStyle(MenuBarChartStyle::line, M::clk); // no display modes: nothing at all
    // menuBarChartStyles is an optional and can be dereferenced here only because setting gpu's
    // style above has filled it.
    EXPECT_EQ(state.prefs().menuBarChartStyles->count(QStringLiteral("clk")), 0u);

    // Written straight into the prefs, as a stored file might hold it: diskFree does not belong to
    // net, so reading it gives standard although the entry is there.
    state.modifyPrefs([](Prefs& p) {
        p.menuBarReadouts = std::map<QString, MenuBarReadout>{{QStringLiteral("net"), MenuBarReadout::diskFree}};
    });
    EXPECT_EQ(state.readout(M::net), MenuBarReadout::standard);
    state.setReadout(MenuBarReadout::batteryTime, M::bat);
    EXPECT_EQ(state.readout(M::bat), MenuBarReadout::batteryTime);
    // Choosing standard removes the entry instead of storing it. Once net and bat are both gone
    // the whole optional is empty, not a map with no entries.
    state.setReadout(MenuBarReadout::standard, M::net);
    state.setReadout(MenuBarReadout::standard, M::bat);
    EXPECT_FALSE(state.prefs().menuBarReadouts.has_value());
}

// Follows the inputs of the theme one at a time: system and chosen appearance, skin, open panel,
// accent and contrast. Each change is compared with a theme made before it or built directly with
// Theme::make.
TEST(Arrangement, LooksFollowSkinAccentAndOpenPanel) {
    AppState state(false);
    EXPECT_EQ(state.resolvedAppearance(), Appearance::dark);
    // Until an appearance is chosen, the system's decides. The choice of dark below then wins
    // although the system still says light.
    state.setSystemAppearance(Appearance::light);
    EXPECT_EQ(state.resolvedAppearance(), Appearance::light);
    state.setAppearance(Appearance::dark);
    EXPECT_EQ(state.resolvedAppearance(), Appearance::dark);

    // Under the native skin a module's palette comes from the chosen accent, blue here, and not
    // from the module's own colour.
    EXPECT_EQ(state.paletteBase(M::net), accentOKLCH(AccentChoice::blue));
    const Theme nativeTheme = state.theme();
    state.setActive(M::net);
    EXPECT_EQ(state.theme(), nativeTheme); // the native skin ignores the open panel
    EXPECT_EQ(nativeTheme.accentSoft, (OKLCH{0.86, 0.52 * 0.206, 255.5}.toColor(1.0)));

    // The expressive skin turns this round: the base colour is the open module's own, so opening
    // or closing a panel changes the theme.
    state.setSkin(Skin::expressive);
    EXPECT_EQ(state.paletteBase(M::net), accent(M::net));
    const Theme netTheme = state.theme();
    EXPECT_EQ(netTheme.accent, Theme::make(Appearance::dark, Skin::expressive, AccentChoice::blue, accent(M::net)).accent);
    // With no panel open the expressive theme takes cpu's colour, as the comparison with
    // accent(M::cpu) below shows.
    state.setActive(std::nullopt);
    const Theme cpuTheme = state.theme();
    EXPECT_NE(netTheme.accent, cpuTheme.accent);
    EXPECT_EQ(cpuTheme.accent, Theme::make(Appearance::dark, Skin::expressive, AccentChoice::blue, accent(M::cpu)).accent);
    // Each look a theme is made from makes a new one, asked right after the last.
    state.setSkin(Skin::native);
    EXPECT_EQ(state.theme(), nativeTheme);
    state.setAccent(AccentChoice::green);
    const Theme green = state.theme();
    EXPECT_EQ(green.accent, Theme::make(Appearance::dark, Skin::native, AccentChoice::green, std::nullopt).accent);
    EXPECT_NE(green.accent, nativeTheme.accent);
    state.setIncreaseContrast(true);
    EXPECT_NE(state.theme(), green);
    // Turning contrast off has to give back a theme equal to the earlier green one, so nothing of
    // the high-contrast look may linger.
    state.setIncreaseContrast(false);
    EXPECT_EQ(state.theme(), green);
    state.setAppearance(Appearance::light);
    EXPECT_NE(state.theme().isLight(), green.isLight());

    state.modifyPrefs([](Prefs& p) { p.temperatureUnit = TemperatureUnit::celsius; });
    EXPECT_EQ(state.temperatureUnit(), TemperatureUnit::celsius);
    state.modifyPrefs([](Prefs& p) { p.temperatureUnit.reset(); });
    EXPECT_EQ(state.temperatureUnit(), TemperatureUnit::fahrenheit); // the tests pin en_US
}

TEST(StateRestore, OrderRepairPlacesMissingModules) {
    // The modules given keep their places in front, and the 14 missing ones follow in default
    // order.
    auto repaired = Persistence::repairOrder(ids({M::cpu, M::mem}));
    EXPECT_EQ(repaired.order, ids({M::cpu, M::mem, M::dash, M::gpu, M::dsk, M::diskIO, M::net, M::sen, M::gpuTemp,
                                   M::fan, M::bat, M::power, M::cc, M::cx, M::mus, M::clk}));
    // Of the modules added, these four are reported so that the caller can hide them. They are
    // compared as a set because their sequence does not matter.
    EXPECT_EQ(std::set<ModuleID>(repaired.newlyHidden.begin(), repaired.newlyHidden.end()),
              (std::set<ModuleID>{M::diskIO, M::gpuTemp, M::fan, M::power}));

    EXPECT_EQ(Persistence::repairOrder({}).order, defaultModuleOrder());
    // The second cpu and app, which has no place in the order, are dropped. Two entries remain and
    // 14 are added, which makes 16 again.
    auto duplicates = Persistence::repairOrder(ids({M::cpu, M::cpu, M::app, M::mem}));
    EXPECT_EQ(std::vector<ModuleID>(duplicates.order.begin(), duplicates.order.begin() + 2), ids({M::cpu, M::mem}));
    EXPECT_EQ(duplicates.order.size(), 16u);

    // A default-hidden module whose predecessors are all missing goes after them once placed.
    auto reversed = Persistence::repairOrder(ids({M::clk, M::fan}));
    EXPECT_EQ(reversed.order.front(), M::clk);
    EXPECT_EQ(reversed.order.size(), 16u);
    // gpuTemp has to follow sen, although sen was missing from the input as well. Looking one
    // place back is possible because clk holds the front.
    auto gpuTemp = std::find(reversed.order.begin(), reversed.order.end(), M::gpuTemp);
    ASSERT_NE(gpuTemp, reversed.order.end());
    EXPECT_EQ(*(gpuTemp - 1), M::sen);
}

TEST(StateRestore, ApplyStoresEverythingThroughTheSetters) {
    // The snapshot leaves out the history position and external access, gives a short order, and
    // names one module without display modes (mus) and one unknown (xyz).
    auto snapshot = StateSnapshot::fromJson(Json::parse(R"({"appearance": "light", "skin": "expressive",
        "accent": "purple", "order": ["cpu", "mem"], "hidden": ["cc"],
        "menuBarDisplayModes": {"cpu": "chart", "mus": "numbers", "xyz": "chart"},
        "prefs": {"hasOnboarded": true}, "settingsPos": {"x": 5, "y": 6}})"));
    ASSERT_TRUE(snapshot.has_value());
    AppState state(false);
    // Both values are set beforehand to prove that applying a snapshot replaces the state instead
    // of merging into it: what the snapshot lacks goes back to empty or to its default.
    state.setHistoryPos(WindowOrigin{1, 1});
    state.modifyExternalAccess([](ExternalAccessConfig& c) { c.codexFolderName = QStringLiteral(".codex"); });
    Persistence::apply(*snapshot, state);
    EXPECT_EQ(state.appearance(), Appearance::light);
    EXPECT_EQ(state.skin(), Skin::expressive);
    EXPECT_EQ(state.accent(), AccentChoice::purple);
    EXPECT_EQ(state.order().size(), 16u);
    // cc comes from the snapshot; the other four were absent from its order and are hidden as the
    // repair adds them.
    EXPECT_EQ(state.hidden(), (std::set<ModuleID>{M::cc, M::diskIO, M::gpuTemp, M::fan, M::power}));
    EXPECT_EQ(state.menuBarDisplayModes(), (std::map<ModuleID, MenuBarDisplayMode>{{M::cpu, MenuBarDisplayMode::chart}}));
    EXPECT_TRUE(state.prefs().hasOnboarded);
    EXPECT_EQ(state.externalAccess(), ExternalAccessConfig{});
    EXPECT_EQ(state.settingsPos(), (WindowOrigin{5, 6}));
    EXPECT_FALSE(state.historyPos().has_value());
}

TEST(StateRestore, RestoreReadsTheCurrentOrTheLegacyFile) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    auto persistence = std::make_shared<Persistence>(PersistencePaths{base.path()});
    // First round: neither file exists, so restore reports false and leaves the defaults alone.
    AppState fresh(true, persistence);
    EXPECT_FALSE(persistence->restore(fresh));
    EXPECT_EQ(fresh.order(), defaultModuleOrder());
    EXPECT_FALSE(fresh.hasPendingSave()); // nothing restored, nothing to write

    // QFile does not create missing folders, so the legacy file's folder has to exist before the
    // file is opened.
    QDir().mkpath(base.path() + QStringLiteral("/Brenso"));
    QFile legacy(persistence->paths().legacyFile());
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    // The order has the wrong type on purpose. One bad field must not cost the rest of the file,
    // so the accent is still taken.
    legacy.write(R"({"accent": "green", "order": 5})");
    legacy.close();
    AppState imported(true, persistence);
    EXPECT_TRUE(persistence->restore(imported));
    EXPECT_EQ(imported.accent(), AccentChoice::green);
    EXPECT_EQ(imported.order(), defaultModuleOrder()); // no array: rebuilt from the default
    EXPECT_TRUE(imported.hasPendingSave());            // written back in the current format
    // The current file is there as soon as restore returns, even while the state's own save is
    // still pending.
    EXPECT_TRUE(QFileInfo::exists(persistence->paths().currentFile()));
}
