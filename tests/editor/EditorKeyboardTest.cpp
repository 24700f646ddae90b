// The menu-bar editor by keyboard, in a window with the focus ring as Settings has it: Tab reaches
// the stage's items in the bar's order before the controls under the stage, with the ring; an
// item's options follow it in the Tab order and give the keyboard back to it when they close;
// Left, Right, Delete, Return and Space act on the focused item, through the state as a drag does.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "editor/EditorStage.h"
#include "editor/MenuBarEditor.h"
#include "editor/MenuBarItemOptions.h"
#include "editor/SpaceSection.h"
#include "editor/StageItemStop.h"
#include "theme/SegmentedControl.h"
#include "support/ActiveWindow.h"
#include "theme/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace kestrevane;
using M = ModuleID;

namespace {

struct KeyboardEditor {
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MenuBarEditor* editor = nullptr;
    FocusRing* ring = nullptr;

    explicit KeyboardEditor(const std::vector<ModuleID>& visible) {
        std::vector<ModuleID> order = visible;
        std::set<ModuleID> hidden;
        for (const ModuleID module : allModuleIDs()) {
            if (std::find(visible.begin(), visible.end(), module) == visible.end()) {
                order.push_back(module);
                hidden.insert(module);
            }
        }
        state.setOrder(order);
        state.setHidden(hidden);
        editor = new MenuBarEditor(store, state, window.get());
        editor->setSystemSources([] { return std::vector<ScreenDescription>{{1440, 0, true}}; }, [] { return true; });
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor);
        ring = new FocusRing(window.get(), ViewEnvironment{});
        window->resize(760, 900);
    }

    StageItemStop* stop(ModuleID module) const { return editor->stageView()->itemStop(module); }

    // The window's Tab stops from its start, as Tab walks them (shown and enabled ones).
    std::vector<QWidget*> tabStops() const {
        std::vector<QWidget*> stops;
        for (QWidget* w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window.get()) && w->isEnabled()) {
                stops.push_back(w);
            }
        }
        return stops;
    }

    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &up);
        QCoreApplication::processEvents();
    }

    // A key held down: its press, `repeats` auto-repeats (a release and a press marked as repeated,
    // to whichever control holds the focus by then), its release.
    static void hold(int key, int repeats) {
        for (int i = 0; i <= repeats; ++i) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (i > 0) {
                QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(target, &up);
            }
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(target, &down);
            QCoreApplication::processEvents();
        }
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(EditorKeyboard, KeysOnAFocusedItem) {
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        StageItemKey action;
    };
    const std::vector<Row> rows{
        {"Left moves it left", Qt::Key_Left, Qt::NoModifier, false, StageItemKey::moveLeft},
        {"Right moves it right", Qt::Key_Right, Qt::NoModifier, false, StageItemKey::moveRight},
        {"Delete takes it out", Qt::Key_Delete, Qt::NoModifier, false, StageItemKey::remove},
        {"Return opens its options", Qt::Key_Return, Qt::NoModifier, false, StageItemKey::toggleOptions},
        {"keypad Enter opens its options", Qt::Key_Enter, Qt::KeypadModifier, false, StageItemKey::toggleOptions},
        {"Space opens its options", Qt::Key_Space, Qt::NoModifier, false, StageItemKey::toggleOptions},
        {"Shift+Left is someone else's", Qt::Key_Left, Qt::ShiftModifier, false, StageItemKey::none},
        {"Ctrl+Right is someone else's", Qt::Key_Right, Qt::ControlModifier, false, StageItemKey::none},
        {"Alt+Delete is someone else's", Qt::Key_Delete, Qt::AltModifier, false, StageItemKey::none},
        {"Tab moves the focus", Qt::Key_Tab, Qt::NoModifier, false, StageItemKey::none},
        {"Up does nothing here", Qt::Key_Up, Qt::NoModifier, false, StageItemKey::none},
        {"a held Delete takes out no more", Qt::Key_Delete, Qt::NoModifier, true, StageItemKey::held},
        {"a held Return toggles no more", Qt::Key_Return, Qt::NoModifier, true, StageItemKey::held},
        {"a held keypad Enter toggles no more", Qt::Key_Enter, Qt::KeypadModifier, true, StageItemKey::held},
        {"a held Space toggles no more", Qt::Key_Space, Qt::NoModifier, true, StageItemKey::held},
        {"a held Right keeps moving it", Qt::Key_Right, Qt::NoModifier, true, StageItemKey::moveRight},
        {"a held Alt+Delete is still someone else's", Qt::Key_Delete, Qt::AltModifier, true, StageItemKey::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(stageItemKey(row.key, row.modifiers, row.autoRepeat), row.action);
    }
}

TEST(EditorKeyboard, TabReachesTheItemsInTheBarsOrderBeforeTheControlsUnderTheStage) {
    KeyboardEditor e({M::cpu, M::mem, M::clk});
    ASSERT_TRUE(testsupport::showActive(*e.window));
    const std::vector<QWidget*> stops = e.tabStops();
    ASSERT_GE(stops.size(), 4u);
    EXPECT_EQ(stops[0], e.stop(M::cpu));
    EXPECT_EQ(stops[1], e.stop(M::mem));
    EXPECT_EQ(stops[2], e.stop(M::clk));
    EXPECT_EQ(stops[3], e.editor->spaceSection()->moreMenuButton());

    // Read as the stage's buttons, by name, in the same order; the focused one says so.
    QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(e.editor->stageView());
    ASSERT_EQ(stage->childCount(), 3);
    EXPECT_EQ(stage->child(0)->text(QAccessible::Name), meta(M::cpu).name);
    EXPECT_EQ(stage->child(2)->text(QAccessible::Name), meta(M::clk).name);
    EXPECT_EQ(stage->indexOfChild(stage->child(1)), 1);

    // Tab from the window's start: the first item, with the ring around where it is drawn.
    e.window->setFocus();
    KeyboardEditor::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::cpu));
    EXPECT_TRUE(stage->child(0)->state().focused);
    EXPECT_EQ(e.ring->target(), e.stop(M::cpu));
    const QRectF drawn = e.editor->stageView()->itemRect(M::cpu).value();
    EXPECT_EQ(e.stop(M::cpu)->geometry(), drawn.toAlignedRect());
    KeyboardEditor::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::mem));
    KeyboardEditor::press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::cpu));
}

TEST(EditorKeyboard, ArrowsMoveTheFocusedItemAndDeleteTakesItOut) {
    KeyboardEditor e({M::cpu, M::mem, M::clk});
    ASSERT_TRUE(testsupport::showActive(*e.window));
    e.stop(M::cpu)->setFocus(Qt::TabFocusReason);
    KeyboardEditor::press(Qt::Key_Right);
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::mem, M::cpu, M::clk}));
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::cpu)); // the same item keeps the keyboard
    KeyboardEditor::press(Qt::Key_Right);
    KeyboardEditor::press(Qt::Key_Right); // already last: unchanged
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::mem, M::clk, M::cpu}));
    // The Tab order follows the new order.
    std::vector<QWidget*> stops = e.tabStops();
    EXPECT_EQ(stops[0], e.stop(M::mem));
    EXPECT_EQ(stops[2], e.stop(M::cpu));
    KeyboardEditor::press(Qt::Key_Left);
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::mem, M::cpu, M::clk}));

    // Delete: out of the bar, and the keyboard goes to the item that took its place.
    KeyboardEditor::press(Qt::Key_Delete);
    EXPECT_EQ(e.state.hidden().count(M::cpu), 1u);
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::mem, M::clk}));
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::clk));
    EXPECT_EQ(e.stop(M::cpu), nullptr);
    // The last item out: the keyboard goes to the one before it.
    KeyboardEditor::press(Qt::Key_Delete);
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::mem));
    QCoreApplication::processEvents(); // the stops taken out are deleted later
}

TEST(EditorKeyboard, ReturnOpensTheOptionsNextInTheTabOrderAndClosingThemGivesTheKeyboardBack) {
    KeyboardEditor e({M::cpu, M::mem, M::clk});
    ASSERT_TRUE(testsupport::showActive(*e.window));
    e.stop(M::mem)->setFocus(Qt::TabFocusReason);
    KeyboardEditor::press(Qt::Key_Return);
    ASSERT_EQ(e.editor->selected(), M::mem);
    auto* options = e.editor->optionsCard()->findChild<MenuBarItemOptions*>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::mem));

    // Item, then its options' controls, then the next item.
    const std::vector<QWidget*> stops = e.tabStops();
    const auto at = [&stops](QWidget* w) { return std::find(stops.begin(), stops.end(), w) - stops.begin(); };
    const auto item = at(e.stop(M::mem));
    EXPECT_EQ(stops[static_cast<std::size_t>(item + 1)], options->removeButton());
    const auto next = at(e.stop(M::clk));
    ASSERT_GT(next, item + 2);
    for (auto i = item + 1; i < next; ++i) {
        EXPECT_TRUE(options->isAncestorOf(stops[static_cast<std::size_t>(i)])) << i;
    }
    EXPECT_GT(at(e.editor->spaceSection()->moreMenuButton()), next);

    // Tab into the options, onto their close button, and press it with Return.
    KeyboardEditor::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), options->removeButton());
    KeyboardEditor::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), options->closeButton());
    KeyboardEditor::press(Qt::Key_Return);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::mem));
    EXPECT_EQ(e.ring->target(), e.stop(M::mem));

    // Space opens them again and closes them (as a click does).
    KeyboardEditor::press(Qt::Key_Space);
    EXPECT_EQ(e.editor->selected(), M::mem);
    KeyboardEditor::press(Qt::Key_Space);
    EXPECT_EQ(e.editor->selected(), std::nullopt);
    QCoreApplication::processEvents();
}

TEST(EditorKeyboard, AHeldDeleteTakesOutOneItemAndAHeldReturnTogglesOnce) {
    KeyboardEditor e({M::cpu, M::mem, M::clk, M::net});
    ASSERT_TRUE(testsupport::showActive(*e.window));
    e.stop(M::mem)->setFocus(Qt::TabFocusReason);
    KeyboardEditor::hold(Qt::Key_Delete, 20);
    EXPECT_EQ(e.state.visibleModules(), (std::vector<ModuleID>{M::cpu, M::clk, M::net}));
    EXPECT_EQ(QApplication::focusWidget(), e.stop(M::clk));
    KeyboardEditor::hold(Qt::Key_Return, 21);
    EXPECT_EQ(e.editor->selected(), M::clk);
    QCoreApplication::processEvents();
}

TEST(EditorKeyboard, TabReachesEveryRowOfAnItemsOptionsAndEscapeClosesThem) {
    struct Row {
        ModuleID module;
    };
    for (const Row row : {Row{M::dsk}, Row{M::sen}}) {
        SCOPED_TRACE(meta(row.module).name.toStdString());
        KeyboardEditor e({M::cpu, row.module, M::clk});
        ASSERT_TRUE(testsupport::showActive(*e.window));
        e.stop(row.module)->setFocus(Qt::TabFocusReason);
        KeyboardEditor::press(Qt::Key_Return);
        auto* options = e.editor->optionsCard()->findChild<MenuBarItemOptions*>();
        ASSERT_NE(options, nullptr);
        ASSERT_NE(options->readoutPicker(), nullptr);
        ASSERT_FALSE(options->lookCells().empty());
        // Tab from the item walks Remove, close, the look chosen, then Shows' chosen segment, then
        // the next item.
        std::vector<QWidget*> walked;
        for (int i = 0; i < 8 && QApplication::focusWidget() != e.stop(M::clk); ++i) {
            KeyboardEditor::press(Qt::Key_Tab);
            walked.push_back(QApplication::focusWidget());
        }
        ASSERT_EQ(walked.back(), e.stop(M::clk));
        const auto reached = [&walked](const QWidget* parent) {
            return std::count_if(walked.begin(), walked.end(), [parent](QWidget* w) { return parent->isAncestorOf(w); });
        };
        EXPECT_EQ(reached(options->lookCells().front()->parentWidget()), 1);
        EXPECT_EQ(reached(options->readoutPicker()), 1);
        // Down on the chosen look stays among the looks: it never crosses into Shows.
        const MenuBarReadout before = e.state.readout(row.module);
        for (QWidget* w : walked) {
            if (options->lookCells().front()->parentWidget()->isAncestorOf(w)) {
                w->setFocus(Qt::TabFocusReason);
            }
        }
        for (int i = 0; i < 6; ++i) {
            KeyboardEditor::press(Qt::Key_Down);
            EXPECT_FALSE(options->readoutPicker()->isAncestorOf(QApplication::focusWidget()));
        }
        EXPECT_EQ(e.state.readout(row.module), before);

        // Escape from inside the options closes them and hands the keyboard to the item; a second
        // Escape is the window's.
        KeyboardEditor::press(Qt::Key_Escape);
        EXPECT_EQ(e.editor->selected(), std::nullopt);
        EXPECT_EQ(QApplication::focusWidget(), e.stop(row.module));
        QCoreApplication::processEvents();
    }
}
