// The strip widget: frames, width reports, clicks, hovers, the context menu, reordering, the
// accessibility tree, and repainting only the items whose input changed.
#include "strip/MenuBarStrip.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/EqualiserFrames.h"
#include "strip/StripLayout.h"
#include "strip/StripSpokenValue.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QCoreApplication>
#include "StripTestPrinting.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

struct StripFixture {
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    StripLayout layout;
    std::vector<QString> events;
    std::vector<qreal> widths;
    std::unique_ptr<MenuBarStrip> strip;

    explicit StripFixture(std::set<ModuleID> hidden = {},
                          std::vector<ModuleID> order = {ModuleID::cpu, ModuleID::mem, ModuleID::net}) {
        state.setOrder(order);
        state.setHidden(hidden);
        MenuBarStrip::Callbacks callbacks;
        callbacks.onWidthChange = [this](qreal w) { widths.push_back(w); };
        callbacks.onTap = [this](ModuleID m) { events.push_back("tap " + rawValue(m)); };
        callbacks.onHover = [this](ModuleID m) { events.push_back("hover " + rawValue(m)); };
        callbacks.onAppTap = [this] { events.push_back("app"); };
        callbacks.onReorder = [this](ModuleID a, ModuleID b) {
            events.push_back("reorder " + rawValue(a) + " " + rawValue(b));
            state.moveModule(a, b);
        };
        strip = std::make_unique<MenuBarStrip>(store, state, &layout, callbacks);
        strip->resize(strip->sizeHint());
    }

    QPoint centreOf(ModuleID module) const { return strip->itemFrame(module)->center().toPoint(); }
};

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void move(QWidget* w, QPoint at) { sendMouse(w, QEvent::MouseMove, at); }
void press(QWidget* w, QPoint at) { sendMouse(w, QEvent::MouseButtonPress, at); }
void release(QWidget* w, QPoint at) { sendMouse(w, QEvent::MouseButtonRelease, at); }
void click(QWidget* w, QPoint at) {
    press(w, at);
    release(w, at);
}

NowPlayingSnapshot playing(bool isPlaying, double positionSec = 12) {
    NowPlayingSnapshot snapshot = NowPlayingSnapshot::nothingPlaying();
    snapshot.hasTrack = true;
    snapshot.title = QStringLiteral("So What");
    snapshot.artist = QStringLiteral("Miles Davis");
    snapshot.durationSec = 545;
    snapshot.positionSec = positionSec;
    snapshot.isPlaying = isPlaying;
    return snapshot;
}

QAccessibleInterface* childNamed(QAccessibleInterface* strip, const QString& name) {
    for (int i = 0; i < strip->childCount(); ++i) {
        if (strip->child(i)->text(QAccessible::Name) == name) {
            return strip->child(i);
        }
    }
    return nullptr;
}

} // namespace

TEST(MenuBarStrip, LaysOutTheAppItemAndTheVisibleModules) {
    StripFixture f;
    EXPECT_EQ(f.strip->items(), (std::vector<ModuleID>{ModuleID::app, ModuleID::cpu, ModuleID::mem, ModuleID::net}));
    ASSERT_EQ(f.widths.size(), 1u);
    EXPECT_EQ(f.widths.back(), 3 + 25 + 1 + 79 + 1 + 79 + 1 + 56 + 3);
    EXPECT_EQ(f.layout.frames.at(ModuleID::app), QRectF(3, 0, 25, 22));
    EXPECT_EQ(f.layout.midX(ModuleID::cpu), 29 + 79 / 2.0);
}

TEST(MenuBarStrip, NoVisibleModulesLeavesTheAppItem) {
    StripFixture f({ModuleID::cpu, ModuleID::mem, ModuleID::net});
    EXPECT_EQ(f.strip->items(), std::vector<ModuleID>{ModuleID::app});
    EXPECT_EQ(f.strip->naturalWidth(), 25 + 6);
}

TEST(MenuBarStrip, HidingAModuleDropsItsFrameAndReportsTheNewWidth) {
    StripFixture f;
    f.state.setActive(ModuleID::mem);
    f.state.toggleHidden(ModuleID::mem);
    EXPECT_EQ(f.state.active(), std::nullopt);
    f.strip->flushChanges();
    EXPECT_EQ(f.layout.frames.count(ModuleID::mem), 0u);
    EXPECT_EQ(f.layout.frames.count(ModuleID::app), 1u);
    EXPECT_EQ(f.widths.back(), 3 + 25 + 1 + 79 + 1 + 56 + 3);
    // Shown again, it reports a new frame.
    f.state.toggleHidden(ModuleID::mem);
    f.strip->flushChanges();
    EXPECT_EQ(f.layout.frames.count(ModuleID::mem), 1u);
}

TEST(MenuBarStrip, ClicksAndHoversReachTheHost) {
    StripFixture f;
    move(f.strip.get(), f.centreOf(ModuleID::mem));
    click(f.strip.get(), f.centreOf(ModuleID::mem));
    move(f.strip.get(), f.centreOf(ModuleID::app));
    click(f.strip.get(), f.centreOf(ModuleID::app));
    // A press on one item released over another does nothing.
    press(f.strip.get(), f.centreOf(ModuleID::cpu));
    release(f.strip.get(), f.centreOf(ModuleID::net));
    EXPECT_EQ(f.events, (std::vector<QString>{"hover mem", "tap mem", "hover app", "app"}));
}

TEST(MenuBarStrip, ContextMenuCustomisesAndRemoves) {
    StripFixture f;
    int customiser = 0;
    f.state.openMenuBarCustomiser = [&] { ++customiser; };
    std::unique_ptr<QMenu> menu(f.strip->createContextMenu(ModuleID::mem, nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Customise Menu Bar…"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Remove Memory from Menu Bar"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(customiser, 1);
    menu->actions()[1]->trigger();
    EXPECT_EQ(f.state.hidden().count(ModuleID::mem), 1u);
    // Triggered again, it does not show the module back.
    menu->actions()[1]->trigger();
    EXPECT_EQ(f.state.hidden().count(ModuleID::mem), 1u);
    EXPECT_EQ(f.strip->createContextMenu(ModuleID::app, nullptr), nullptr);
}

// What each row shows and says, read as a screen reader reads it: an "&" of a module's name is
// shown as itself, never taken as the mark of a mnemonic.
TEST(MenuBarStrip, ContextMenuRowsShowTheModuleNameAsWritten) {
    StripFixture f;
    const std::vector<std::pair<ModuleID, QString>> cases{
        {ModuleID::clk, QStringLiteral("Remove Clock & Calendar from Menu Bar")},
        {ModuleID::mem, QStringLiteral("Remove Memory from Menu Bar")},
        {ModuleID::cc, QStringLiteral("Remove Claude Code from Menu Bar")},
    };
    for (const auto& [module, removeRow] : cases) {
        std::unique_ptr<QMenu> menu(f.strip->createContextMenu(module, nullptr));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(menu.get());
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->childCount(), 2);
        EXPECT_EQ(tree->child(0)->text(QAccessible::Name), QStringLiteral("Customise Menu Bar…"));
        EXPECT_EQ(tree->child(1)->text(QAccessible::Name), removeRow);
        // Qt draws the text without its mnemonic marks, as the icon text reads it.
        EXPECT_EQ(menu->actions()[1]->iconText(), removeRow);
    }
}

TEST(MenuBarStrip, AccessibilityTreeHasOneButtonPerItem) {
    StripFixture f;
    f.state.setActive(ModuleID::cpu);
    f.strip->flushChanges();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.strip.get());
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->childCount(), 4);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Kestrevane menu"));
    QAccessibleInterface* cpu = childNamed(iface, QStringLiteral("CPU"));
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->role(), QAccessible::Button);
    EXPECT_TRUE(cpu->state().selected);
    EXPECT_FALSE(childNamed(iface, QStringLiteral("Memory"))->state().selected);
    EXPECT_EQ(cpu->text(QAccessible::Value), QStringLiteral("Unavailable"));
    EXPECT_EQ(cpu->text(QAccessible::Description), QStringLiteral("Unavailable"));  // what a screen reader says
    EXPECT_EQ(iface->indexOfChild(cpu), 1);

    // The first module has no "Move left", the last no "Move right".
    auto* cpuActions = cpu->actionInterface();
    ASSERT_NE(cpuActions, nullptr);
    EXPECT_EQ(cpuActions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), "Move right"}));
    auto* netActions = childNamed(iface, QStringLiteral("Network"))->actionInterface();
    EXPECT_EQ(netActions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), "Move left"}));

    // "Move right" on the second of three moves the third in front of it.
    childNamed(iface, QStringLiteral("Memory"))->actionInterface()->doAction("Move right");
    EXPECT_EQ(f.events.back(), QStringLiteral("reorder net mem"));
    EXPECT_EQ(f.state.visibleModules(), (std::vector<ModuleID>{ModuleID::cpu, ModuleID::net, ModuleID::mem}));
    cpuActions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.events.back(), QStringLiteral("tap cpu"));

    // With one visible module there is no move action at all.
    f.state.setHidden({ModuleID::mem, ModuleID::net});
    f.strip->flushChanges();
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(1)->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
}

TEST(MenuBarStrip, SpokenValueFollowsTheScreenReaderFlag) {
    StripFixture f;
    CPUSnapshot cpu;
    cpu.usageAvailable = true;
    cpu.total = 40;
    f.store.setCpu(cpu);
    for (const double v : {10.0, 20.0, 40.0}) {
        f.store.push(HistoryKey::cpu, v);
    }
    f.strip->flushChanges();
    EXPECT_EQ(f.strip->spokenValue(ModuleID::cpu), QStringLiteral("40 per cent utilised"));
    DesktopSettings settings;
    settings.screenReader = true;
    f.strip->setDesktopSettings(settings);
    EXPECT_EQ(f.strip->spokenValue(ModuleID::cpu),
              QStringLiteral("40 per cent utilised. Chart: CPU usage: current 40 per cent, rising; range 10 per cent "
                             "to 40 per cent"));
    f.state.setDisplayMode(MenuBarDisplayMode::numbers, ModuleID::cpu);
    EXPECT_EQ(f.strip->spokenValue(ModuleID::cpu), QStringLiteral("40 per cent utilised"));
}

TEST(MenuBarStrip, RepaintsOnlyItemsWhoseInputChanged) {
    StripFixture f;
    f.strip->flushChanges();
    // A memory reading changes only the memory item.
    MemSnapshot mem;
    mem.totalGB = 16;
    mem.pressureAvailable = true;
    mem.pressurePct = 30;
    f.store.setMem(mem);
    EXPECT_EQ(f.strip->flushChanges(), 1);
    // An equal reading repaints nothing; a ring push repaints only the items that chart it.
    f.store.setMem(mem);
    EXPECT_EQ(f.strip->flushChanges(), 0);
    f.store.push(HistoryKey::mem, 30);
    EXPECT_EQ(f.strip->flushChanges(), 1);
    // Opening a panel repaints the old and the new active item.
    f.state.setActive(ModuleID::cpu);
    EXPECT_EQ(f.strip->flushChanges(), 1);
    f.state.setActive(ModuleID::net);
    EXPECT_EQ(f.strip->flushChanges(), 2);
}

// A ring is read by one item (its chart, its loading state, its severity): a push makes the model of
// that item alone, shown with a chart or not, and none for a ring no shown item reads.
TEST(MenuBarStrip, ARingPushMakesOnlyTheModelOfTheItemThatReadsIt) {
    StripFixture f({}, {ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::net, ModuleID::diskIO});
    MemSnapshot mem;
    mem.totalGB = 16;
    mem.pressureAvailable = true;
    f.store.setMem(mem);
    f.state.setDisplayMode(MenuBarDisplayMode::numbers, ModuleID::net);
    f.strip->flushChanges();
    const struct {
        HistoryKey key;
        int made;
    } cases[] = {
        {HistoryKey::cpu, 1},  {HistoryKey::cpuEfficiency, 1}, {HistoryKey::memUsed, 1}, {HistoryKey::dskW, 1},
        {HistoryKey::gpu, 1},  {HistoryKey::dn, 1} /* net, shown as numbers */,         {HistoryKey::charge, 0},
        {HistoryKey::fan, 0} /* not shown */, {HistoryKey::cxWeek, 0},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = f.strip->modelsMade();
        f.store.push(c.key, 40);
        f.strip->flushChanges();
        EXPECT_EQ(f.strip->modelsMade() - before, static_cast<std::uint64_t>(c.made)) << rawValue(c.key).toStdString();
    }
    // Every ring replaced at once reaches each item that read one: the CPU, the GPU, memory, the
    // network and disk activity had points.
    const std::uint64_t before = f.strip->modelsMade();
    f.store.setRings({});
    f.strip->flushChanges();
    EXPECT_EQ(f.strip->modelsMade() - before, 5u);
}

// Given the bar's colour, the strip paints it itself, in its opaque form, between and behind its
// items, and stands opaque over its window, which then paints nothing under it. Without one the
// strip is transparent and the window's colour shows between the items.
TEST(MenuBarStrip, PaintsTheBarColourItselfOnceGivenOne) {
    QWidget window; // outlives the strip, which the fixture deletes
    StripFixture f;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    f.strip->setParent(&window);
    window.resize(f.strip->size());
    const QRectF app = *f.strip->itemFrame(ModuleID::app);
    const QRectF cpu = *f.strip->itemFrame(ModuleID::cpu);
    ASSERT_GE(cpu.left() - app.right(), 1.0);
    const QPoint gap(static_cast<int>((app.right() + cpu.left()) / 2), 1);
    const auto colourAt = [&](QPoint at) { return window.grab().toImage().pixelColor(at); };
    EXPECT_FALSE(f.strip->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(colourAt(gap), QColor(Qt::red));
    f.strip->setBackground(QColor(0, 0, 255, 128));
    EXPECT_TRUE(f.strip->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(colourAt(gap), QColor(0, 0, 255));
    EXPECT_EQ(colourAt(QPoint(static_cast<int>(cpu.right()) - 1, 0)), QColor(0, 0, 255));
}

TEST(MenuBarStrip, LoadingArcTurnsOnlyWithoutReduceMotion) {
    StripFixture f({ModuleID::mem, ModuleID::net}); // both would be loading too
    CPUSnapshot cpu;
    cpu.priming = true;
    f.store.setCpu(cpu);
    f.strip->flushChanges();
    EXPECT_TRUE(f.strip->isAnimating());
    DesktopSettings settings;
    settings.reduceMotion = true;
    f.strip->setDesktopSettings(settings);
    EXPECT_FALSE(f.strip->isAnimating());
    // Once the reading arrives nothing animates, reduce motion or not.
    settings.reduceMotion = false;
    f.strip->setDesktopSettings(settings);
    f.store.setCpu(CPUSnapshot{});
    f.strip->flushChanges();
    EXPECT_FALSE(f.strip->isAnimating());
}

TEST(MenuBarStrip, EqualiserAnimatesFiveTimesASecondOnlyWhilePlaying) {
    StripFixture f({}, {ModuleID::cpu, ModuleID::mus});
    f.strip->flushChanges();
    EXPECT_FALSE(f.strip->isAnimating()); // nothing playing
    f.store.setNowPlaying(playing(true));
    f.strip->flushChanges();
    EXPECT_TRUE(f.strip->isAnimating());
    EXPECT_EQ(f.strip->animationIntervalMs(), 200);
    // Paused, unavailable, under reduce motion or hidden: no timer at all.
    f.store.setNowPlaying(playing(false));
    f.strip->flushChanges();
    EXPECT_FALSE(f.strip->isAnimating());
    f.store.setNowPlaying(playing(true));
    f.strip->flushChanges();
    DesktopSettings settings;
    settings.reduceMotion = true;
    f.strip->setDesktopSettings(settings);
    EXPECT_FALSE(f.strip->isAnimating());
    settings.reduceMotion = false;
    f.strip->setDesktopSettings(settings);
    EXPECT_TRUE(f.strip->isAnimating());
    f.state.toggleHidden(ModuleID::mus);
    f.strip->flushChanges();
    EXPECT_FALSE(f.strip->isAnimating());
    f.state.toggleHidden(ModuleID::mus);
    f.strip->flushChanges();
    EXPECT_TRUE(f.strip->isAnimating());
    f.store.setNowPlaying(NowPlayingSnapshot::unavailable());
    f.strip->flushChanges();
    EXPECT_FALSE(f.strip->isAnimating());
}

TEST(MenuBarStrip, AnimationFramesRepaintOnlyTheAnimatedItemsAtTheirOwnRate) {
    StripFixture f({}, {ModuleID::cpu, ModuleID::mem, ModuleID::mus});
    MemSnapshot mem;
    mem.totalGB = 16;
    mem.pressureAvailable = true;
    f.store.setMem(mem);
    f.store.setNowPlaying(playing(true));
    f.strip->flushChanges();
    const QRect item = f.strip->itemFrame(ModuleID::mus)->toAlignedRect();
    const QRect equaliser = equaliserFrameArea(*f.strip->itemFrame(ModuleID::mus)).toAlignedRect();
    EXPECT_TRUE(item.contains(equaliser));
    EXPECT_LT(equaliser.width() * equaliser.height() * 2, item.width() * item.height());
    // The equaliser alone: every frame repaints its square and nothing else.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(f.strip->stepAnimation(), 1);
        EXPECT_EQ(f.strip->lastRepaintRegion(), QRegion(equaliser));
    }
    // With a loading arc the frames come twice as often; the equaliser keeps its five a second.
    CPUSnapshot cpu;
    cpu.priming = true;
    f.store.setCpu(cpu);
    f.strip->flushChanges();
    EXPECT_EQ(f.strip->animationIntervalMs(), 100);
    const QRect arc = f.strip->itemFrame(ModuleID::cpu)->toAlignedRect();
    std::vector<int> repainted;
    for (int frame = 0; frame < 4; ++frame) {
        repainted.push_back(f.strip->stepAnimation());
        EXPECT_TRUE(f.strip->lastRepaintRegion().contains(arc));
        EXPECT_EQ(f.strip->lastRepaintRegion().contains(equaliser), repainted.back() == 2);
        EXPECT_FALSE(f.strip->lastRepaintRegion().intersects(f.strip->itemFrame(ModuleID::mem)->toAlignedRect()));
    }
    EXPECT_EQ(repainted, (std::vector<int>{2, 1, 2, 1}));
    // Paused, no frame repaints anything.
    f.store.setCpu(CPUSnapshot{});
    f.store.setNowPlaying(playing(false));
    f.strip->flushChanges();
    EXPECT_EQ(f.strip->stepAnimation(), 0);
}

TEST(MenuBarStrip, APlayingPositionThatMovesOnRepaintsNothing) {
    StripFixture f({}, {ModuleID::cpu, ModuleID::mus});
    f.store.setNowPlaying(playing(true, 12));
    f.strip->flushChanges();
    const std::size_t widthReports = f.widths.size();
    for (const double position : {13.0, 14.0, 15.0}) {
        f.store.setNowPlaying(playing(true, position));
        EXPECT_EQ(f.strip->flushChanges(), 0);
        EXPECT_TRUE(f.strip->lastRepaintRegion().isEmpty());
    }
    EXPECT_EQ(f.widths.size(), widthReports);
    // A pause does repaint the item, and only it.
    f.store.setNowPlaying(playing(false, 15));
    EXPECT_EQ(f.strip->flushChanges(), 1);
    EXPECT_EQ(f.strip->lastRepaintRegion(), QRegion(f.strip->itemFrame(ModuleID::mus)->toAlignedRect()));
}

TEST(MenuBarStrip, TheSamplingTickTakesAnEqualiserFrameAndTheTimerWaitsForTheNext) {
    StripFixture f({}, {ModuleID::cpu, ModuleID::mus});
    f.store.setNowPlaying(playing(true));
    f.strip->flushChanges();
    const QRegion equaliser(equaliserFrameArea(*f.strip->itemFrame(ModuleID::mus)).toAlignedRect());
    for (int second = 1; second <= 2; ++second) {
        f.store.setNow(Date::fromUnix(1765700000 + second));
        // Painted with the tick's readings.
        EXPECT_EQ(f.strip->flushChanges(), 1);
        EXPECT_EQ(f.strip->lastRepaintRegion(), equaliser);
        EXPECT_EQ(f.strip->nextAnimationFrameMs(), 200);
        // Four frames of the timer, then the fifth is the next tick's.
        std::vector<int> delays;
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_EQ(f.strip->stepAnimation(), 1);
            delays.push_back(f.strip->nextAnimationFrameMs());
        }
        EXPECT_EQ(delays, (std::vector<int>{200, 200, 200, 300}));
    }
}
