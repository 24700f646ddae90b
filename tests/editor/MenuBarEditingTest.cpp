// Placing a module, presets and the reset of the menu bar, over a state that saves into a
// temporary folder (a pending save shows that a change was written).
#include "core/AppState.h"
#include "core/Persistence.h"
#include "editor/MenuBarEditing.h"
#include "editor/MenuBarPreset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;
using M = ModuleID;

namespace {

// Runs the menu bar's editing functions against a state that saves into a folder of its own and
// checks the order, the hidden set and the open panel they leave. Order and hidden set are kept
// apart: the visible modules are the order with the hidden ones left out, so placing a module has
// to turn a visible index into a place in the full order. To check that a call writes, or writes
// nothing, settle() has to come before it, since hasPendingSave() also reports earlier changes.
struct SavingState {
    QTemporaryDir folder;
    // Declared after the folder because its path is needed here; members are destroyed in reverse,
    // so the state goes while its folder still exists.
    AppState state{true, std::make_shared<Persistence>(PersistencePaths{folder.path()})};
    // Forgets the pending save, so the next check sees only what follows.
    void settle() { state.saveNow(); }
};

// Completes a partial order: modules not in the head follow in default order, each once. With
// {clk, fan, cpu} the result starts with those three and goes on with dash.
std::vector<ModuleID> withTail(std::vector<ModuleID> head) {
    for (const ModuleID module : defaultModuleOrder()) {
        if (std::find(head.begin(), head.end(), module) == head.end()) {
            head.push_back(module);
        }
    }
    return head;
}

} // namespace

TEST(MenuBarPlace, PutsTheModuleBeforeTheVisibleItemAtTheIndexAndShowsIt) {
    SavingState s;
    // order [dash, gpu, cpu, mem, net, …], gpu and net hidden: visible [dash, cpu, mem, …]
    s.state.setOrder(withTail({M::dash, M::gpu, M::cpu, M::mem, M::net}));
    std::set<ModuleID> hidden;
    for (const ModuleID module : defaultModuleOrder()) {
        if (module != M::dash && module != M::cpu && module != M::mem) {
            hidden.insert(module);
        }
    }
    s.state.setHidden(hidden);
    // Index 1 among the visible items is cpu, so net goes directly before cpu in the full order
    // and the hidden gpu keeps its place ahead of it.
    place(s.state, M::net, 1);
    EXPECT_EQ(std::vector<ModuleID>(s.state.order().begin(), s.state.order().begin() + 5),
              (std::vector<ModuleID>{M::dash, M::gpu, M::net, M::cpu, M::mem}));
    EXPECT_EQ(s.state.hidden().count(M::net), 0u);
    EXPECT_EQ(s.state.visibleModules(), (std::vector<ModuleID>{M::dash, M::net, M::cpu, M::mem}));
}

TEST(MenuBarPlace, EndsAndEdges) {
    // visible: dash cpu gpu mem dsk net sen bat cc cx mus clk; hidden diskIO (after dsk), gpuTemp and
    // fan (after sen), power (after bat).
    struct Case {
        const char* name;
        ModuleID module;
        int index;
        std::vector<ModuleID> expectedVisible;
    };
    const std::vector<ModuleID> visible{M::dash, M::cpu, M::gpu, M::mem, M::dsk, M::net,
                                        M::sen,  M::bat, M::cc,  M::cx,  M::mus, M::clk};
    // The index counts the items left after the module is taken out, so with twelve visible items
    // 11 is the last place.
    const auto moved = [&](ModuleID module, int at) {
        std::vector<ModuleID> v = visible;
        v.erase(std::find(v.begin(), v.end(), module));
        v.insert(v.begin() + at, module);
        return v;
    };
    // An index past the end and a negative one both mean the end: cpu at -1 lands at 11, not at 0.
    const std::vector<Case> cases{
        {"first to 0", M::cpu, 0, moved(M::cpu, 0)},
        {"to the end", M::dash, 11, moved(M::dash, 11)},
        {"past the end", M::dash, 40, moved(M::dash, 11)},
        {"negative", M::cpu, -1, moved(M::cpu, 11)},
    };
    for (const Case& c : cases) {
        SavingState s;
        place(s.state, c.module, c.index);
        EXPECT_EQ(s.state.visibleModules(), c.expectedVisible) << c.name;
    }

    // Hidden modules that followed the last visible item now follow the placed one.
    SavingState tail;
    tail.state.setOrder({M::cpu, M::clk, M::fan, M::mem});
    tail.state.setHidden({M::fan, M::mem});
    // Without cpu only clk is visible, so 99 means right after clk, not the end of the full order
    // behind fan and mem.
    place(tail.state, M::cpu, 99);
    EXPECT_EQ(tail.state.order(), (std::vector<ModuleID>{M::clk, M::cpu, M::fan, M::mem}));
}

TEST(MenuBarPlace, OwnPlaceAndAppWriteNothing) {
    SavingState s;
    s.settle();
    int orderChanges = 0;
    QObject::connect(&s.state, &AppState::orderChanged, [&] { ++orderChanges; });
    place(s.state, M::gpu, 2); // gpu is the third visible item already
    place(s.state, M::app, 0);
    EXPECT_EQ(orderChanges, 0);
    EXPECT_FALSE(s.state.hasPendingSave());
    EXPECT_EQ(s.state.order(), defaultModuleOrder());

    // A hidden module placed where it already stands is shown, and that is saved.
    place(s.state, M::diskIO, 5); // before net, where it stands
    EXPECT_EQ(s.state.order(), defaultModuleOrder());
    EXPECT_EQ(s.state.hidden().count(M::diskIO), 0u);
    // The order stays as it was, so only the change to the hidden set can have asked for this
    // save.
    EXPECT_TRUE(s.state.hasPendingSave());
}

TEST(MenuBarPlace, WithNothingElseVisibleTheModuleGoesFirst) {
    SavingState s;
    std::set<ModuleID> all(defaultModuleOrder().begin(), defaultModuleOrder().end());
    s.state.setHidden(all);
    // With every module hidden there is no neighbour to go before or after, so the 3 has no effect
    // and clk goes to the front.
    place(s.state, M::clk, 3);
    EXPECT_EQ(s.state.order().front(), M::clk);
    EXPECT_EQ(s.state.visibleModules(), std::vector<ModuleID>{M::clk});
}

TEST(MenuBarPresets, RawValuesTitlesAndModules) {
    EXPECT_EQ(title(MenuBarPreset::everyday), QStringLiteral("Everyday"));
    EXPECT_EQ(title(MenuBarPreset::development), QStringLiteral("Development"));
    EXPECT_EQ(title(MenuBarPreset::rendering), QStringLiteral("Rendering"));
    EXPECT_EQ(menuBarPresetFromRaw(u"rendering"), MenuBarPreset::rendering);
    // The raw value is lower case and matched exactly; the title is not accepted in its place.
    EXPECT_EQ(menuBarPresetFromRaw(u"Rendering"), std::nullopt);
    EXPECT_EQ(presetModules(MenuBarPreset::rendering),
              (std::vector<ModuleID>{M::dash, M::cpu, M::gpu, M::mem, M::sen, M::bat}));
}

TEST(MenuBarPresets, ShowExactlyThePresetInTheUsersOrderAndCloseHiddenPanels) {
    SavingState s;
    // gpu is not in the development preset, so its open panel has to close when the preset hides
    // it.
    s.state.setActive(M::gpu);
    applyPreset(s.state, MenuBarPreset::development);
    EXPECT_EQ(s.state.visibleModules(), (std::vector<ModuleID>{M::dash, M::cpu, M::mem, M::net, M::bat, M::cc, M::cx}));
    EXPECT_EQ(s.state.order(), defaultModuleOrder());
    EXPECT_EQ(s.state.active(), std::nullopt);

    s.settle();
    const std::set<ModuleID> before = s.state.hidden();
    applyPreset(s.state, MenuBarPreset::development);
    EXPECT_EQ(s.state.hidden(), before);
    // Applying the same preset again changes nothing in the hidden set and is still written.
    EXPECT_TRUE(s.state.hasPendingSave());

    // A module of the preset missing from the order stays absent; an open panel that stays shown stays open.
    SavingState short_;
    short_.state.setOrder({M::cpu, M::clk, M::fan});
    short_.state.setActive(M::clk);
    // The preset also holds dash, mem and bat, which this short order lacks; applying it must not
    // append them.
    applyPreset(short_.state, MenuBarPreset::everyday);
    EXPECT_EQ(short_.state.visibleModules(), (std::vector<ModuleID>{M::cpu, M::clk}));
    EXPECT_EQ(short_.state.active(), M::clk);
}

TEST(MenuBarReset, NarrowWideAndNoScreens) {
    const ScreenDescription narrow{1440, 0, true};
    const ScreenDescription wide{2560, 0, true};
    struct Case {
        const char* name;
        std::vector<ScreenDescription> screens;
        bool battery;
        std::vector<ModuleID> visible;
    };
    const std::vector<ModuleID> wideVisible{M::dash, M::cpu, M::gpu, M::mem, M::dsk, M::net,
                                            M::sen,  M::bat, M::cc,  M::cx,  M::mus, M::clk};
    std::vector<ModuleID> wideNoBattery = wideVisible;
    wideNoBattery.erase(std::find(wideNoBattery.begin(), wideNoBattery.end(), M::bat));
    const std::vector<Case> cases{
        {"narrow with battery", {narrow}, true, {M::dash, M::cpu, M::mem, M::net, M::bat, M::clk}},
        {"narrow without battery", {narrow}, false, {M::dash, M::cpu, M::mem, M::net, M::clk}},
        {"wide with battery", {wide}, true, wideVisible},
        {"wide without battery", {wide}, false, wideNoBattery},
        {"no screens", {}, false, wideVisible},
    };
    for (const Case& c : cases) {
        SavingState s;
        // Order and hidden set start out changed and have to be replaced, while the compact
        // setting is one the reset must leave alone.
        s.state.setOrder(withTail({M::clk, M::fan, M::cpu}));
        s.state.setHidden({M::cpu});
        s.state.modifyPrefs([](Prefs& prefs) { prefs.compactMenuBar = false; });
        // The battery is asked for through a call. With no screens the answer false still leaves
        // bat visible, as the last case shows.
        resetMenuBar(s.state, c.screens, [&] { return c.battery; });
        EXPECT_EQ(s.state.order(), defaultModuleOrder()) << c.name;
        EXPECT_EQ(s.state.visibleModules(), c.visible) << c.name;
        EXPECT_FALSE(s.state.prefs().compactMenuBar) << c.name;
    }
}

TEST(MenuBarReset, ClosesOnlyAPanelWhoseModuleBecameHidden) {
    SavingState fan;
    fan.state.setHidden({});
    fan.state.setActive(M::fan);
    // With no screens the reset shows the wide set, which leaves fan out.
    resetMenuBar(fan.state, {}, [] { return true; });
    EXPECT_EQ(fan.state.active(), std::nullopt);

    SavingState cpu;
    cpu.state.setActive(M::cpu);
    resetMenuBar(cpu.state, {ScreenDescription{1440, 0, true}}, [] { return true; });
    EXPECT_EQ(cpu.state.active(), M::cpu);
}
