// The editor widget driven by mouse events sent to its stage and palette tiles, as a pointer
// would: drags from the palette and along the bar, drags off the bar, clicks; the "More" menu,
// spacing and compact charts; the options card writing looks, readouts, labels and clock options;
// the stage's accessibility actions.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "editor/ClockOptions.h"
#include "editor/DragGhost.h"
#include "editor/EditorStage.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/MenuBarItemOptions.h"
#include "editor/PaletteTile.h"
#include "editor/SpaceRow.h"
#include "editor/SpaceSection.h"
#include "support/PaintedWidgets.h"
#include "theme/RenderSupport.h"
#include "theme/SegmentedControl.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace kestrevane;
using M = ModuleID;

namespace {

// Drives a whole editor through events sent straight to its widgets and checks the app state, the
// editor's own drag and selection, and which pixels were painted. Each test builds its own store,
// state and editor. A pointer drag goes to the widget that took the press, the stage or a palette
// tile, with positions worked out from the editor's live layout. The later tests compare pictures:
// what small repaints leave behind has to equal a fresh or a full painting. Paints have to settle
// before they are recorded or compared, or earlier ones would be counted.
struct Editor {
    // The editor is built on this store and state, so both are declared before it and outlive it
    // when the members are destroyed in reverse order.
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    std::unique_ptr<MenuBarEditor> editor;

    Editor() {
        editor = std::make_unique<MenuBarEditor>(store, state);
        // A fixed narrow screen and a battery replace the real machine's, so that resetting the
        // menu bar gives the same set everywhere.
        editor->setSystemSources([] { return std::vector<ScreenDescription>{{1440, 0, true}}; }, [] { return true; });
        editor->resize(760, 900);
        editor->show();
        QCoreApplication::processEvents();
    }

    EditorStage* stage() const { return editor->stageView(); }
    // Null while no card is open, as after a remove or while the selected module is hidden.
    MenuBarItemOptions* options() const {
        return editor->optionsCard() ? editor->optionsCard()->findChild<MenuBarItemOptions*>() : nullptr;
    }
    // A point of the editor at which a drag would drop at `index` (between items, left of the item at it).
    QPointF dropPoint(ModuleID dragged, int index) const {
        // Drop indices count the items without the dragged one, so it is taken out before any
        // width is added up.
        std::vector<ModuleID> items = state.visibleModules();
        items.erase(std::remove(items.begin(), items.end(), dragged), items.end());
        const stage::ItemWidths& w = editor->itemWidths();
        // Width of the row with no gap open: the app item and 6, then each item and 1. The row is
        // set against its right edge, so this tells where it starts.
        double gapFree = stage::widthOf(w, M::app) + 6;
        for (const ModuleID item : items) {
            gapFree += stage::widthOf(w, item) + 1;
        }
        // Left edge of the drop place in unscaled units: past the app item and the items before
        // the index.
        double u = stage::widthOf(w, M::app) + 4;
        for (int i = 0; i < index; ++i) {
            u += stage::widthOf(w, items[static_cast<std::size_t>(i)]) + 1;
        }
        const double s = editor->previewScale();
        const QRectF row = editor->rowFrame();
        // Steps one unit past that edge and scales the offset. With app 20, items 30 and 40, index
        // 1, scale 1 and a right edge at 500, the row starts at 500 - 98 = 402 and the point is
        // 402 + 56 = 458.
        return QPointF(row.right() - gapFree * s + (u + 1) * s, row.center().y());
    }
};

// Qt reports no button for a move and gives the held buttons apart; a release passes none held.
// The event is delivered before the call returns, so its effect can be checked on the next line.
void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Press on `widget` at `from`, move past the drag threshold, move to `to` (in the editor's
// coordinates, delivered to the pressed widget as its grab would), then release there unless told not to.
void drag(Editor& e, QWidget* widget, QPointF from, QPointF to, bool releaseAtEnd = true) {
    mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Four pixels are enough to turn the press into a drag; the two of a short press are not.
    mouse(widget, QEvent::MouseMove, from + QPointF(4, 0), Qt::LeftButton);
    const QPointF local = widget->mapFrom(e.editor.get(), to);
    mouse(widget, QEvent::MouseMove, local, Qt::LeftButton);
    if (releaseAtEnd) {
        mouse(widget, QEvent::MouseButtonRelease, local, Qt::NoButton);
    }
}

// A fixed point inside a tile; the argument is not read, so a null tile will do.
QPointF tileCentre(PaletteTile*) { return QPointF(30, 20); }

// The module has to be in the bar, since the rectangle is taken without checking that there is
// one.
QPointF itemCentre(Editor& e, ModuleID module) { return e.stage()->itemRect(module)->center(); }

} // namespace

TEST(MenuBarEditor, DraggingAPaletteTileIntoTheBarPlacesItAtTheDropIndex) {
    Editor e;
    ASSERT_FALSE(e.editor->inBar(M::fan));
    PaletteTile* fan = e.editor->paletteTile(M::fan);
    // The button stays down so that the open gap and the drop index can be seen before the release
    // places the tile.
    drag(e, fan, tileCentre(fan), e.dropPoint(M::fan, 2), false);
    EXPECT_EQ(e.editor->dropIndex(), 2);
    ASSERT_TRUE(e.editor->currentDrag().has_value());
    EXPECT_EQ(e.editor->currentDrag()->source, EditorDrag::Source::palette);
    EXPECT_TRUE(e.editor->barSlots().gapOpen);
    // Computed again while the gap is open, which the drop point does not count, so the release
    // aims at the same index.
    mouse(fan, QEvent::MouseButtonRelease, fan->mapFrom(e.editor.get(), e.dropPoint(M::fan, 2)), Qt::NoButton);

    EXPECT_EQ(e.state.visibleModules()[2], M::fan);
    EXPECT_EQ(e.editor->selected(), M::fan);
    EXPECT_FALSE(e.editor->currentDrag().has_value());
    ASSERT_NE(e.options(), nullptr);
    EXPECT_EQ(e.options()->module(), M::fan);
    EXPECT_EQ(fan->button()->text(), QStringLiteral("Added"));
}

TEST(MenuBarEditor, ReleasingAPaletteTileOutsideTheStageChangesNothing) {
    Editor e;
    const std::vector<ModuleID> before = e.state.visibleModules();
    PaletteTile* fan = e.editor->paletteTile(M::fan);
    drag(e, fan, tileCentre(fan), e.editor->stageFrame().bottomLeft() + QPointF(40, 40));
    EXPECT_EQ(e.state.visibleModules(), before);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
}

TEST(MenuBarEditor, DraggingAlongTheBarReordersAndDraggingOffRemoves) {
    Editor e;
    // The first item dragged past the middle of the second: [B, A, C …], A selected.
    const std::vector<ModuleID> before = e.state.visibleModules();
    const ModuleID a = before[0];
    const ModuleID b = before[1];
    // Index 1 counts without A: among [B, C, …] it lies before C, which gives [B, A, C, …].
    drag(e, e.stage(), itemCentre(e, a), e.dropPoint(a, 1));
    EXPECT_EQ(e.state.visibleModules()[0], b);
    EXPECT_EQ(e.state.visibleModules()[1], a);
    EXPECT_EQ(e.editor->selected(), a);

    // Off the bar, 40 points below the stage: removed, and its selection cleared.
    const QPointF below = e.editor->stageFrame().bottomLeft() + QPointF(200, 40);
    drag(e, e.stage(), itemCentre(e, a), below, false);
    EXPECT_EQ(e.editor->dropIndex(), std::nullopt);
    // Over no drop place a bar item is about to be removed, and the hint has to say so before the
    // release does it.
    EXPECT_EQ(stage::stageHint(e.editor->currentDrag(), e.editor->dropIndex(), true),
              stage::StageHint::releaseToRemove);
    EXPECT_EQ(e.editor->barSlots().lefts.count(a), 0u); // the lifted item takes no slot
    mouse(e.stage(), QEvent::MouseButtonRelease, e.stage()->mapFrom(e.editor.get(), below), Qt::NoButton);
    EXPECT_EQ(e.state.hidden().count(a), 1u);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
}

TEST(MenuBarEditor, ADragEndsWhenTheEditorHidesOnEscapeAndWhenThePointersGrabIsLost) {
    const std::vector<std::pair<const char*, std::function<void(Editor&)>>> enders{
        {"hidden", [](Editor& e) { e.editor->hide(); }},
        {"Escape",
         [](Editor& e) {
             // Whichever widget has the focus.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // Sent to the spacing slider, which has no part in the drag: the editor has to catch
             // the key even when a child gets it.
             QCoreApplication::sendEvent(e.editor->spaceSection()->slider(), &escape);
         }},
        {"grab lost", [](Editor& e) { mouse(e.stage(), QEvent::MouseMove, QPointF(10, 10), Qt::NoButton); }},
    };
    for (const auto& [what, end] : enders) {
        SCOPED_TRACE(what);
        Editor e;
        const std::vector<ModuleID> before = e.state.visibleModules();
        const ModuleID a = before[0];
        const QPointF below = e.editor->stageFrame().bottomLeft() + QPointF(200, 40);
        // Held below the stage, where a release would remove the item; a drag that failed to end
        // would therefore show in the visible modules at the end.
        drag(e, e.stage(), itemCentre(e, a), below, false);
        ASSERT_TRUE(e.editor->currentDrag().has_value());
        end(e);
        EXPECT_FALSE(e.editor->currentDrag().has_value());
        EXPECT_EQ(stage::stageHint(e.editor->currentDrag(), e.editor->dropIndex(), true), stage::StageHint::idle);
        // The pointer's later moves and release belong to no drag: nothing is removed or moved.
        e.editor->show();
        const QPointF local = e.stage()->mapFrom(e.editor.get(), below + QPointF(5, 5));
        // The button still counts as held here, but without a new press the move must not pick the
        // item up again.
        mouse(e.stage(), QEvent::MouseMove, local, Qt::LeftButton);
        EXPECT_FALSE(e.editor->currentDrag().has_value());
        mouse(e.stage(), QEvent::MouseButtonRelease, local, Qt::NoButton);
        EXPECT_EQ(e.state.visibleModules(), before);
    }

    // A palette drag ends the same way.
    Editor e;
    PaletteTile* fan = e.editor->paletteTile(M::fan);
    drag(e, fan, tileCentre(fan), e.dropPoint(M::fan, 2), false);
    ASSERT_TRUE(e.editor->currentDrag().has_value());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(fan, &escape);
    EXPECT_FALSE(e.editor->currentDrag().has_value());
    // A drag still alive would place fan at index 3 on the release that follows.
    mouse(fan, QEvent::MouseMove, fan->mapFrom(e.editor.get(), e.dropPoint(M::fan, 3)), Qt::LeftButton);
    mouse(fan, QEvent::MouseButtonRelease, fan->mapFrom(e.editor.get(), e.dropPoint(M::fan, 3)), Qt::NoButton);
    EXPECT_FALSE(e.editor->inBar(M::fan));
}

TEST(MenuBarEditor, ADragMoveRepaintsTheGhostsOldAndNewAreasAndAReadingOnlyTheLivePreviews) {
    Editor e;
    MenuBarEditor* editor = e.editor.get();
    PaletteTile* fan = editor->paletteTile(M::fan);
    // A palette drag held over the palette, away from the bar.
    const QPointF over = QPointF(editor->paletteTile(M::cpu)->mapTo(editor, QPoint(60, 40)));
    // Away from the bar the drag opens no gap, so the stage has no reason to repaint and only the
    // ghost moves.
    drag(e, fan, tileCentre(fan), over, false);
    // The paints of showing the window and lifting the tile have to be over before recording
    // starts, or they would count against the move.
    testsupport::settlePaints();
    testsupport::PaintedWidgets painted(editor);
    const auto* ghost = editor->findChild<DragGhost*>();
    // Taken before the move, because the place the ghost leaves has to be repainted as well as the
    // one it reaches.
    const QRect before = ghost->ghostArea();
    mouse(fan, QEvent::MouseMove, fan->mapFrom(editor, over + QPointF(6, 3)), Qt::LeftButton);
    testsupport::settlePaints();
    const QRegion ghostAreas = QRegion(before) + QRegion(ghost->ghostArea());
    // The ghost is a chip with its shadow: a small part of the editor.
    EXPECT_LT(ghostAreas.boundingRect().height(), 100);
    EXPECT_LT(ghostAreas.boundingRect().width(), editor->width() / 2);
    // Without any recorded paint the loop below would pass without checking anything.
    EXPECT_FALSE(painted.regions().empty());
    EXPECT_FALSE(painted.painted(e.stage()));
    for (const auto& [widget, region] : painted.regions()) {
        // Regions come in each widget's own coordinates and are moved into the editor's to be
        // compared with the ghost.
        const QRegion inEditor = region.translated(widget->mapTo(editor, QPoint(0, 0)));
        EXPECT_TRUE((inEditor - ghostAreas).isEmpty())
            << widget->metaObject()->className() << " painted outside the ghost: "
            << (inEditor - ghostAreas).boundingRect().width() << "x" << (inEditor - ghostAreas).boundingRect().height();
    }
    mouse(fan, QEvent::MouseButtonRelease, fan->mapFrom(editor, over), Qt::NoButton);
    testsupport::settlePaints();

    // A new reading: the tiles' live chips and the stage, not their names, the header or the space row.
    painted.clear();
    CPUSnapshot cpu;
    cpu.total = 37;
    cpu.usageAvailable = true;
    e.store.setCpu(cpu);
    testsupport::settlePaints();
    EXPECT_TRUE(painted.painted(e.stage()));
    // A reading also repaints the chips of modules it is not about: fan and clk as well as cpu.
    for (ModuleID module : {M::cpu, M::fan, M::clk}) {
        const PaletteTile* tile = editor->paletteTile(module);
        EXPECT_TRUE(painted.painted(tile));
        // The painted part has to end less than 40 pixels from the tile's top, which keeps the
        // repaint to its upper part.
        EXPECT_LT(painted.region(tile).boundingRect().bottom(), 40) << meta(module).name.toStdString();
    }
    EXPECT_FALSE(painted.painted(editor->spaceSection()));

    // Hidden, it takes no reading; shown again, it catches up.
    e.store.setNow(Date::fromUnix(1765700030));
    EXPECT_TRUE(editor->refreshScheduled());
    testsupport::settlePaints();
    editor->hide();
    e.store.setNow(Date::fromUnix(1765700060));
    // The paints were settled before hiding, so a refresh scheduled now could only come from the
    // reading that arrived while hidden.
    EXPECT_FALSE(editor->refreshScheduled());
    painted.clear();
    editor->show();
    testsupport::settlePaints();
    EXPECT_TRUE(painted.painted(e.stage()));
}

TEST(MenuBarEditor, AShortPressTogglesTheSelection) {
    Editor e;
    const QPointF at = itemCentre(e, M::mem);
    mouse(e.stage(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Two pixels stay under the drag threshold, so this is still a click.
    mouse(e.stage(), QEvent::MouseMove, at + QPointF(2, 0), Qt::LeftButton);
    mouse(e.stage(), QEvent::MouseButtonRelease, at + QPointF(2, 0), Qt::NoButton);
    EXPECT_EQ(e.editor->selected(), M::mem);
    EXPECT_FALSE(e.editor->currentDrag().has_value());
    mouse(e.stage(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(e.stage(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(e.editor->selected(), std::nullopt);

    // Clicking a tile whose module is in the bar opens its options; a tile out of the bar does nothing.
    PaletteTile* cpu = e.editor->paletteTile(M::cpu);
    mouse(cpu, QEvent::MouseButtonPress, {30, 20}, Qt::LeftButton);
    mouse(cpu, QEvent::MouseButtonRelease, {30, 20}, Qt::NoButton);
    EXPECT_EQ(e.editor->selected(), M::cpu);
    PaletteTile* fan = e.editor->paletteTile(M::fan);
    mouse(fan, QEvent::MouseButtonPress, {30, 20}, Qt::LeftButton);
    mouse(fan, QEvent::MouseButtonRelease, {30, 20}, Qt::NoButton);
    EXPECT_EQ(e.editor->selected(), M::cpu);
}

TEST(MenuBarEditor, TileButtonsAddToTheEndAndTakeOut) {
    Editor e;
    // power starts hidden with a place in the middle of the order; adding it by button moves it
    // behind the last visible item instead of showing it where it stood.
    e.editor->paletteTile(M::power)->button()->click();
    EXPECT_EQ(e.state.visibleModules().back(), M::power);
    EXPECT_EQ(e.editor->selected(), M::power);
    EXPECT_EQ(e.editor->paletteTile(M::power)->button()->accessibleName(),
              QStringLiteral("Remove ") + meta(M::power).name + QStringLiteral(" from the menu bar"));
    // The same button now takes the module out; hiding the selected module this way also drops the
    // selection and its card.
    e.editor->paletteTile(M::power)->button()->click();
    EXPECT_EQ(e.state.hidden().count(M::power), 1u);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
    EXPECT_EQ(e.editor->optionsCard(), nullptr);
}

TEST(MenuBarEditor, MoreMenuSpacingAndCompactCharts) {
    Editor e;
    SpaceSection* space = e.editor->spaceSection();
    // Finds a menu entry by the text the user reads; null when there is none.
    const auto action = [&](const QString& text) -> QAction* {
        for (QAction* a : space->moreMenu()->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    };
    // A preset changes the hidden set only; the selection stays.
    e.editor->select(M::cpu);
    action(QStringLiteral("Everyday"))->trigger();
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::dash, M::cpu, M::mem, M::bat, M::clk}));
    EXPECT_EQ(e.editor->selected(), M::cpu);

    // cpu gets a style of its own first, to show that the command for every chart replaces it
    // along with the common one.
    e.state.setChartStyle(MenuBarChartStyle::cores, M::cpu);
    action(QStringLiteral("Show every chart as Bars"))->trigger();
    EXPECT_EQ(e.state.prefs().menuBarChartStyle, MenuBarChartStyle::bars);
    EXPECT_EQ(e.state.chartStyle(M::cpu), MenuBarChartStyle::bars);

    // Reset closes the options and applies the narrow screen's set.
    action(QStringLiteral("Reset Menu Bar"))->trigger();
    // cpu is still visible after the reset, so the selection is cleared by the reset itself and
    // not because its module went away.
    EXPECT_EQ(e.editor->selected(), std::nullopt);
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::dash, M::cpu, M::mem, M::net, M::bat, M::clk}));

    // Spacing: compact on, nothing stored: 3; "less" stores 2 and shows "Standard", which goes back.
    e.state.modifyPrefs([](Prefs& prefs) { prefs.compactMenuBar = true; });
    EXPECT_EQ(space->slider()->value(), 3);
    EXPECT_TRUE(space->standardButton()->isHidden());
    space->lessButton()->click();
    EXPECT_EQ(e.state.prefs().menuBarSpacing, 2.0);
    EXPECT_FALSE(space->standardButton()->isHidden());
    space->standardButton()->click();
    EXPECT_EQ(e.state.prefs().menuBarSpacing, std::nullopt);
    EXPECT_EQ(space->slider()->value(), 3);
    // Turning compact charts off moves the shown default from 3 to 5; nothing is stored, so it
    // still follows the setting.
    space->compactCharts()->click();
    EXPECT_FALSE(e.state.prefs().compactMenuBar);
    EXPECT_EQ(space->slider()->value(), 5);
    EXPECT_EQ(e.state.prefs().menuBarSpacing, std::nullopt);
    // Out of range stored values show clamped, with the end button disabled.
    e.state.modifyPrefs([](Prefs& prefs) { prefs.menuBarSpacing = 12; });
    EXPECT_EQ(space->slider()->value(), 10);
    EXPECT_FALSE(space->moreButton()->isEnabled());
    space->slider()->setValue(4);
    EXPECT_EQ(e.state.prefs().menuBarSpacing, 4.0);
}

TEST(MenuBarEditor, TheMoreMenuIsReadAndChosenThroughTheAccessibilityTree) {
    Editor e;
    QMenu* menu = e.editor->spaceSection()->moreMenu();
    QAccessibleInterface* more = QAccessible::queryAccessibleInterface(e.editor->spaceSection()->moreMenuButton());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(QAccessible::Name), QStringLiteral("More"));
    EXPECT_EQ(more->childCount(), 0); // closed
    ASSERT_NE(more->actionInterface(), nullptr);

    // The button's action answers at once; the open menu is the button's child, and choosing its
    // item runs it and closes the menu.
    bool answered = false;
    bool chosen = false;
    QStringList read;
    QTimer poll;
    poll.setInterval(10);
    // Runs from the event loop every 10 ms, including a loop the action itself might start, which
    // is how a blocking action is noticed.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!menu->isVisible()) {
            return;
        }
        // While answered is false the action has not returned yet; hiding the menu then lets a
        // waiting action come back, and the test fails later instead of hanging.
        QAccessibleInterface* open = answered ? more->child(0) : nullptr;
        if (open == nullptr) {
            menu->hide(); // the action waited for the menu, or the menu is not in the tree
            return;
        }
        for (int i = 0; i < open->childCount(); ++i) {
            QAccessibleInterface* item = open->child(i);
            read << item->text(QAccessible::Name);
            // Every entry is read, and the flag keeps a later tick from pressing the item a second
            // time.
            if (item->text(QAccessible::Name) == QStringLiteral("Reset Menu Bar") && !chosen) {
                EXPECT_FALSE(item->rect().isEmpty());
                item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                chosen = true;
            }
        }
    });
    poll.start();
    e.editor->select(M::cpu);
    more->actionInterface()->doAction(more->actionInterface()->actionNames().front());
    // Set only once the action has returned, so a menu seen earlier means that the action was
    // waiting for it.
    answered = true;
    QElapsedTimer clock;
    clock.start();
    // Gives up after five seconds, so a menu that never opens fails the test and does not hang it.
    while (!chosen && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    poll.stop();
    EXPECT_TRUE(chosen) << read.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("Everyday")));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(e.editor->selected(), std::nullopt); // "Reset Menu Bar" ran
    EXPECT_EQ(more->childCount(), 0);
}

TEST(MenuBarEditor, SpaceRowShowsTheStripsEstimateAndWarnsPast620) {
    Editor e;
    SpaceSection* space = e.editor->spaceSection();
    // Works out the reading afresh from store and state, then compares the row's two texts and the
    // colour of the estimate with it.
    const auto check = [&] {
        const double estimate = space::estimatedWidth(e.store, e.state);
        const space::SpaceReading reading = space::spaceReading(estimate, e.state.statusItemHidden());
        EXPECT_EQ(space->estimateLabel()->text(), space::estimateText(reading));
        EXPECT_EQ(space->messageLabel()->text(), space::verdictText(reading.verdict));
        // The estimate's colour follows the width alone: with the status item hidden and a small
        // width it stays in the quiet colour while the message turns bad.
        EXPECT_EQ(space->estimateLabel()->palette().color(QPalette::WindowText),
                  estimate > 620 ? e.editor->environment().theme.warn : e.editor->environment().theme.sub);
        return estimate;
    };
    e.state.setHidden({});
    EXPECT_GT(check(), 620);
    EXPECT_EQ(space->messageLabel()->text(), QString::fromUtf8(editortexts::mayBeCrowded));
    e.editor->paletteTile(M::fan)->button()->click(); // the row follows every change
    e.state.setHidden({M::gpu, M::mem, M::dsk, M::diskIO, M::net, M::sen, M::gpuTemp, M::fan, M::bat, M::power, M::cc,
                       M::cx});
    EXPECT_LT(check(), 620);
    e.state.setStatusItemHidden(true);
    check();
    EXPECT_EQ(space->messageLabel()->palette().color(QPalette::WindowText), e.editor->environment().theme.bad);
}

TEST(MenuBarEditor, TheOptionsCardWritesLooksReadoutsLabelsAndClockOptions) {
    Editor e;
    e.editor->select(M::cpu);
    ASSERT_NE(e.options(), nullptr);
    // The cells are asked for again on each call, so a card rebuilt by a click gives no stale
    // pointers.
    const auto cell = [&](const QString& label) -> LookCell* {
        for (LookCell* c : e.options()->lookCells()) {
            if (c->text() == label) {
                return c;
            }
        }
        return nullptr;
    };
    cell(QStringLiteral("Cores"))->click();
    EXPECT_EQ(e.state.displayMode(M::cpu), MenuBarDisplayMode::chart);
    EXPECT_EQ(e.state.chartStyle(M::cpu), MenuBarChartStyle::cores);
    EXPECT_TRUE(cell(QStringLiteral("Cores"))->isCurrent());
    // One click writes two settings: the mode becomes number with chart and the style goes from
    // cores to bars.
    cell(QStringLiteral("Bars + number"))->click();
    EXPECT_EQ(e.state.displayMode(M::cpu), MenuBarDisplayMode::numbersAndChart);
    EXPECT_EQ(e.state.chartStyle(M::cpu), MenuBarChartStyle::bars);

    e.editor->select(M::mem);
    ASSERT_NE(e.options()->readoutPicker(), nullptr);
    EXPECT_EQ(e.options()->labelsPicker(), nullptr);
    // Segment 1 is the second entry of the module's readout choices, memoryUsed after standard.
    e.options()->readoutPicker()->pressSegment(1);
    EXPECT_EQ(e.state.readout(M::mem), MenuBarReadout::memoryUsed);

    e.editor->select(M::net);
    EXPECT_EQ(e.options()->readoutPicker(), nullptr);
    ASSERT_NE(e.options()->labelsPicker(), nullptr);
    EXPECT_TRUE(e.options()->labelsPicker()->isSegmentSelected(0));
    e.options()->labelsPicker()->pressSegment(1);
    EXPECT_EQ(e.state.prefs().networkLabelStyle, NetworkLabelStyle::letters);

    e.editor->select(M::clk);
    ClockOptions* clock = e.options()->clockOptions();
    ASSERT_NE(clock, nullptr);
    // The clock offers its layouts in place of looks, so the list of look cells is empty.
    EXPECT_TRUE(e.options()->lookCells().empty());
    clock->cell(ClockLayout::stacked)->click();
    EXPECT_EQ(e.state.prefs().clockLayout, ClockLayout::stacked);
    EXPECT_TRUE(clock->cell(ClockLayout::stacked)->isCurrent());
    const bool seconds = e.state.prefs().showSeconds;
    clock->secondsBox()->click();
    EXPECT_EQ(e.state.prefs().showSeconds, !seconds);
    clock->cell(ClockLayout::dateOnly)->click();
    // A layout with only the date has no time to show seconds in, so the box is switched off.
    EXPECT_FALSE(clock->secondsBox()->isEnabled());

    // Remove takes the module out and closes the card.
    e.options()->removeButton()->click();
    EXPECT_EQ(e.state.hidden().count(M::clk), 1u);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
}

TEST(MenuBarEditor, APresetHidingTheSelectedItemHidesItsCardUntilItIsShownAgain) {
    Editor e;
    e.editor->select(M::gpu);
    EXPECT_NE(e.editor->optionsCard(), nullptr);
    // Changes the hidden set directly in the state, not through the editor's own remove, so the
    // selection is kept and only the card goes.
    e.state.toggleHidden(M::gpu);
    EXPECT_EQ(e.editor->optionsCard(), nullptr);
    EXPECT_EQ(e.editor->selected(), M::gpu);
    e.state.toggleHidden(M::gpu);
    EXPECT_NE(e.editor->optionsCard(), nullptr);
}

TEST(MenuBarEditor, StageItemsAreButtonsWithMoveAndRemoveActions) {
    Editor e;
    QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(e.stage());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->text(QAccessible::Name), QStringLiteral("Menu bar"));
    ASSERT_EQ(stage->childCount(), static_cast<int>(e.state.visibleModules().size()));
    // Items are found by their accessible name, which is the module's name; null when the stage
    // has no such item.
    const auto itemNamed = [&](ModuleID module) -> QAccessibleInterface* {
        for (int i = 0; i < stage->childCount(); ++i) {
            if (stage->child(i)->text(QAccessible::Name) == meta(module).name) {
                return stage->child(i);
            }
        }
        return nullptr;
    };
    QAccessibleInterface* first = itemNamed(e.state.visibleModules().front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::Button);
    QAccessibleActionInterface* actions = first->actionInterface();
    ASSERT_NE(actions, nullptr);
    const std::vector<ModuleID> before = e.state.visibleModules();
    actions->doAction(QStringLiteral("Move left")); // already first: unchanged
    EXPECT_EQ(e.state.visibleModules(), before);
    // The interface stays with its module and not with its place: after the move the press below
    // still selects the same item.
    actions->doAction(QStringLiteral("Move right"));
    EXPECT_EQ(e.state.visibleModules()[1], before[0]);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(e.editor->selected(), before[0]);
    EXPECT_TRUE(first->state().selected);
    actions->doAction(QStringLiteral("Remove from menu bar"));
    EXPECT_EQ(e.state.hidden().count(before[0]), 1u);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
}

TEST(MenuBarEditor, ABarDragRepaintsTheGhostsOldAndNewAreasAndOnlyTheItemsThatMoved) {
    Editor e;
    MenuBarEditor* editor = e.editor.get();
    ViewEnvironment still; // the items reach their new places at once
    still.reduceMotion = true;
    editor->setEnvironment(still);
    testsupport::settlePaints();
    const std::vector<ModuleID> items = e.state.visibleModules();
    ASSERT_GE(items.size(), 4u);
    const ModuleID dragged = items.front();
    // Drags the first item into the second slot and holds it; the gap is open before recording
    // starts, so only later moves are measured.
    drag(e, e.stage(), itemCentre(e, dragged), e.dropPoint(dragged, 1), false);
    ASSERT_EQ(editor->dropIndex(), 1);
    testsupport::settlePaints();
    testsupport::PaintedWidgets painted(editor);
    const auto* ghost = editor->findChild<DragGhost*>();
    // Frames in editor coordinates of the items that have a slot; the dragged one is left out
    // because it has none while lifted.
    const auto frames = [&] {
        std::map<ModuleID, QRect> frames;
        for (const ModuleID module : items) {
            if (const std::optional<QRectF> frame = module == dragged ? std::nullopt : e.stage()->itemRect(module)) {
                frames[module] = frame->toAlignedRect().translated(e.stage()->mapTo(editor, QPoint(0, 0)));
            }
        }
        return frames;
    };
    struct Move {
        const char* what;
        QPointF to;
        bool itemsMove;
    };
    // A shift of 2 by 1 stays in drop slot 1, so no item may move; going on to slot 2 lets the
    // next item take the place of the gap.
    for (const Move& move : {Move{"within the drop slot", e.dropPoint(dragged, 1) + QPointF(2, 1), false},
                             Move{"to the next drop slot", e.dropPoint(dragged, 2), true}}) {
        SCOPED_TRACE(move.what);
        painted.clear();
        const QRect ghostBefore = ghost->ghostArea();
        const std::map<ModuleID, QRect> before = frames();
        mouse(e.stage(), QEvent::MouseMove, e.stage()->mapFrom(editor, move.to), Qt::LeftButton);
        testsupport::settlePaints();
        const std::map<ModuleID, QRect> after = frames();
        // Where a repaint may reach: the ghost's old and new areas and, for each item that moved,
        // its old and new frames (the gap takes the place it left).
        QRegion allowed = QRegion(ghostBefore) + QRegion(ghost->ghostArea());
        bool moved = false;
        for (const auto& [module, frame] : before) {
            if (after.at(module) != frame) {
                moved = true;
                // Two extra pixels on each side allow for paint that reaches just outside the
                // frame.
                allowed += frame.adjusted(-2, -2, 2, 2);
                allowed += after.at(module).adjusted(-2, -2, 2, 2);
            }
        }
        EXPECT_EQ(moved, move.itemsMove);
        EXPECT_TRUE(painted.painted(e.stage()));
        for (const auto& [widget, region] : painted.regions()) {
            const QRegion outside = region.translated(widget->mapTo(editor, QPoint(0, 0))) - allowed;
            EXPECT_TRUE(outside.isEmpty()) << widget->metaObject()->className() << " painted outside the ghost and the moved items: "
                                           << outside.boundingRect().x() << "," << outside.boundingRect().y() << " "
                                           << outside.boundingRect().width() << "x" << outside.boundingRect().height();
        }
    }
    mouse(e.stage(), QEvent::MouseButtonRelease, e.stage()->mapFrom(editor, e.dropPoint(dragged, 2)), Qt::NoButton);
}

TEST(MenuBarEditor, TheStageKeptBetweenPaintsDrawsWhatAFreshStageDrawsAfterEveryChange) {
    // The stage keeps its fixed layers and items as pictures; each change below must reach them.
    Editor e;
    ViewEnvironment still;
    still.reduceMotion = true;
    e.editor->setEnvironment(still);
    const auto stageShot = [](MenuBarEditor& editor, qreal scale) {
        return themetest::render(*editor.stageView(), editor.stageView()->size(), editor.state().theme().panel, scale);
    };
    struct Change {
        const char* what;
        std::function<void(Editor&)> apply;
        qreal scale;
        // A drag the change holds, on the kept editor and the fresh one alike.
        std::function<void(Editor&, MenuBarEditor&)> hold = nullptr;
    };
    // The drop point is worked out from the kept editor even when the fresh one holds the drag;
    // both have the same size, so it fits both.
    const auto overTheBar = [](Editor& e, MenuBarEditor& editor) {
        editor.setPreviewDrag(std::pair(M::fan, e.dropPoint(M::fan, 1)));
    };
    const auto belowTheStage = [](Editor& e, MenuBarEditor& editor) {
        editor.setPreviewDrag(std::pair(M::fan, e.editor->stageFrame().bottomLeft() + QPointF(80, 40)));
    };
    // The changes add up, since one editor runs through them in order: the narrower width, say,
    // stays for all that follow, and the held drag lasts until the entry that lets it go.
    const std::vector<Change> changes = {
        {"as built", [](Editor&) {}, 1},
        {"at twice the device pixels", [](Editor&) {}, 2},
        {"the dark appearance", [](Editor& e) { e.state.setAppearance(Appearance::dark); }, 2},
        {"the light appearance", [](Editor& e) { e.state.setAppearance(Appearance::light); }, 1},
        {"the other skin",
         [](Editor& e) { e.state.setSkin(e.state.skin() == Skin::native ? Skin::expressive : Skin::native); }, 2},
        {"another accent", [](Editor& e) { e.state.setAccent(AccentChoice::orange); }, 2},
        {"a narrower stage", [](Editor& e) { e.editor->resize(560, 900); }, 2},
        {"an item's look",
         [](Editor& e) {
             std::map<ModuleID, MenuBarDisplayMode> modes = e.state.menuBarDisplayModes();
             const ModuleID first = e.state.visibleModules().front();
             // Switches to a mode the item does not have, so the look changes whatever is stored.
             modes[first] = modes.count(first) != 0 && modes[first] == MenuBarDisplayMode::chart
                                ? MenuBarDisplayMode::numbers
                                : MenuBarDisplayMode::chart;
             e.state.setMenuBarDisplayModes(modes);
         },
         2},
        {"a drag held over the bar", [](Editor&) {}, 1, overTheBar},
        {"the drag held below the stage", [](Editor&) {}, 1, belowTheStage},
        {"the drag let go", [](Editor& e) { e.editor->setPreviewDrag(std::nullopt); }, 1},
        {"an item removed", [](Editor& e) { e.editor->remove(e.state.visibleModules().front()); }, 1},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        (void)stageShot(*e.editor, change.scale == 1 ? 2 : 1); // pictures at the other scale too
        (void)stageShot(*e.editor, change.scale);
        // Applied only after the stage has been drawn at both scales, so that old pictures exist
        // which the change has to replace.
        change.apply(e);
        if (change.hold) {
            change.hold(e, *e.editor);
        }
        testsupport::settlePaints();
        const QImage kept = stageShot(*e.editor, change.scale);
        // Built on the same store and state, with nothing kept from earlier paints, so it shows
        // how the stage has to look now.
        MenuBarEditor fresh(e.store, e.state);
        fresh.setEnvironment(still);
        // The size is no part of the state, so it has to be copied; without it the narrower stage
        // would be compared with a wide one.
        fresh.resize(e.editor->size());
        fresh.show();
        if (change.hold) {
            change.hold(e, fresh);
        }
        testsupport::settlePaints();
        ASSERT_EQ(fresh.stageView()->size(), e.stage()->size());
        EXPECT_TRUE(kept == stageShot(fresh, change.scale)) << "the kept stage differs from a fresh one";
    }
}

TEST(MenuBarEditor, AFrameInTheMiddleOfADragShowsWhatTheWholeEditorPaintedAgainShows) {
    // A move repaints only what it changed; whatever the moves, the pixels they leave on screen are
    // those of a full repaint of the same state. Run at 1x and (by its own ctest entry) at 2x.
    const auto onScreen = [](QWidget& window) {
        testsupport::settlePaints();
        return window.screen()->grabWindow(window.winId()).toImage();
    };
    const auto settleMotion = [] {
        // The spring of the items and the gap (about 0.22 s) comes to rest.
        QElapsedTimer clock;
        clock.start();
        // Runs well past the 0.22 s of the spring, since a picture taken in motion would differ
        // from the next one by the motion alone.
        while (clock.elapsed() < 700) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    };
    using Points = std::function<std::vector<QPointF>(Editor&, ModuleID)>;
    struct Path {
        const char* what;
        bool fromPalette;
        bool motion;
        Points points; // in the editor's coordinates, after the press
    };
    const auto below = [](Editor& e, double by) {
        const QRectF stage = e.editor->stageFrame();
        return QPointF(stage.center().x(), stage.bottom() + by);
    };
    const Points alongTheBar = [](Editor& e, ModuleID m) {
        return std::vector<QPointF>{e.dropPoint(m, 1), e.dropPoint(m, 1) + QPointF(3, 2), e.dropPoint(m, 2),
                                    e.dropPoint(m, 3), e.dropPoint(m, 1) + QPointF(-2, -1), e.dropPoint(m, 2)};
    };
    // Crosses the stage's edge several times, so that the gap and, for a bar item, the remove
    // warning come and go.
    const Points offAndBack = [below](Editor& e, ModuleID m) {
        return std::vector<QPointF>{e.dropPoint(m, 2), below(e, 60), below(e, 90) + QPointF(-40, 0), below(e, 5),
                                    e.dropPoint(m, 0), below(e, 70), e.dropPoint(m, 3)};
    };
    const std::vector<Path> paths = {
        {"a bar item along the bar", false, false, alongTheBar},
        {"a bar item off the stage and back", false, false, offAndBack},
        {"a palette tile over the bar, out and in", true, false, offAndBack},
        {"a bar item along the bar, animated", false, true, alongTheBar},
        {"a bar item off the stage and back, animated", false, true, offAndBack},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        Editor e;
        ViewEnvironment environment;
        environment.reduceMotion = !path.motion;
        e.editor->setEnvironment(environment);
        const ModuleID dragged = path.fromPalette ? M::fan : e.state.visibleModules().front();
        // A bar drag needs the module in the bar and a palette drag needs it out; one comparison
        // covers both, since the two flags have to differ.
        ASSERT_NE(e.editor->inBar(dragged), path.fromPalette);
        QWidget* pressed = path.fromPalette ? static_cast<QWidget*>(e.editor->paletteTile(dragged)) : e.stage();
        const QPointF from = path.fromPalette ? tileCentre(nullptr) : itemCentre(e, dragged);
        (void)onScreen(*e.editor);
        mouse(pressed, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(pressed, QEvent::MouseMove, from + QPointF(4, 0), Qt::LeftButton);
        (void)onScreen(*e.editor);
        for (const QPointF& to : path.points(e, dragged)) {
            mouse(pressed, QEvent::MouseMove, pressed->mapFrom(e.editor.get(), to), Qt::LeftButton);
            // Settling after each move has it painted by itself; otherwise several moves could be
            // merged into one repaint and a missed area would go unnoticed.
            testsupport::settlePaints();
        }
        ASSERT_TRUE(e.editor->currentDrag().has_value());
        if (path.motion) {
            settleMotion();
        }
        const QImage moved = onScreen(*e.editor);
        // Asks for a full repaint of the editor with the drag still held, so both pictures show
        // the same state.
        e.editor->update();
        const QImage whole = onScreen(*e.editor);
        ASSERT_EQ(moved.size(), whole.size());
        QRect differs;
        for (int y = 0; y < moved.height(); ++y) {
            for (int x = 0; x < moved.width(); ++x) {
                if (moved.pixel(x, y) != whole.pixel(x, y)) {
                    // Grows to the smallest rectangle around all differing pixels, which the
                    // message below reports.
                    differs |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_TRUE(differs.isEmpty()) << "pixels left by the moves differ from a full repaint in " << differs.x()
                                       << "," << differs.y() << " " << differs.width() << "x" << differs.height()
                                       << " (device pixels)";
        // Ends the drag well below the stage; the next path starts from a new editor, so a bar
        // item removed here does not matter.
        mouse(pressed, QEvent::MouseButtonRelease, pressed->mapFrom(e.editor.get(), below(e, 200)), Qt::NoButton);
    }
}
