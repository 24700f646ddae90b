// The panel controller under the offscreen platform, with a fake strip window: placement under the
// item, the keys, outside clicks, stepping, the corner drag and the environment dismissals.
#include "MetricFixture.h"

#include "panels/MetricPanel.h"
#include "panels/MetricPanelParts.h"
#include "panels/PanelController.h"
#include "panels/PanelHost.h"
#include "panels/PanelResizeHandle.h"
#include "panels/PanelSizing.h"
#include "panels/PanelViewport.h"
#include "panels/PanelWindow.h"
#include "panels/VTick.h"
#include "strip/StatusItemHost.h"
#include "strip/StripLayout.h"
#include "theme/SegmentedControl.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

class FakeStrip final : public StatusItemHost {
public:
    std::optional<QRectF> buttonWindowFrame() const override { return frame; }
    QScreen* screen() const override { return QGuiApplication::primaryScreen(); }
    std::optional<QRectF> frame;
};

class PanelControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        panelfixture::fillStore(store);
        state.setOrder({ModuleID::cpu, ModuleID::mem, ModuleID::net});
        state.setHidden({});
        const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
        strip.frame = QRectF(screen.right() - 300, screen.top(), 300, 24);
        layout.frames[ModuleID::app] = QRectF(0, 0, 24, 24);
        layout.frames[ModuleID::cpu] = QRectF(24, 0, 80, 24);
        layout.frames[ModuleID::mem] = QRectF(104, 0, 80, 24);
        layout.frames[ModuleID::net] = QRectF(184, 0, 116, 24);
        controller = std::make_unique<PanelController>(store, state, layout, &strip);
        controller->setMetricSpecBuilder(&panelfixture::spec);
    }

    void key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = controller->panelWindow();
        QKeyEvent press(QEvent::KeyPress, code, mods);
        QApplication::sendEvent(target, &press);
    }

    // The strip as CPU, Claude Code and Memory, the Claude Code panel's body one Limits/Costs choice
    // (set in `choice` once built); a choice that follows its own selection if `follows`.
    void claudeCodeAsAChoice(SegmentedControl*& choice, bool follows) {
        state.setOrder({ModuleID::cpu, ModuleID::cc, ModuleID::mem});
        layout.frames[ModuleID::cc] = QRectF(104, 0, 80, 24);
        layout.frames[ModuleID::mem] = QRectF(184, 0, 116, 24);
        PanelBodies bodies;
        bodies[ModuleID::cc] = [&choice, follows](const PanelBodyContext& context, QWidget* parent) -> QWidget* {
            choice = new SegmentedControl({{QVariant(0), QStringLiteral("Limits")}, {QVariant(1), QStringLiteral("Costs")}},
                                          QVariant(0), 12, 4, context.environment, parent);
            if (follows) {
                QObject::connect(choice, &SegmentedControl::selectionChanged, choice,
                                 [built = choice](const QVariant& value) { built->setSelection(value); });
            }
            return choice;
        };
        controller->setPanelBodies(bodies);
    }

    MetricStore store;
    AppState state{false};
    StripLayout layout;
    FakeStrip strip;
    std::unique_ptr<PanelController> controller;
};

} // namespace

TEST_F(PanelControllerTest, OpensSixUnderItsItemCentredOnIt) {
    controller->show(ModuleID::mem);
    ASSERT_TRUE(controller->isOpen());
    EXPECT_EQ(state.active(), ModuleID::mem);
    const QRect frame = controller->panelWindow()->geometry();
    EXPECT_EQ(frame.top(), qRound(strip.frame->bottom()) + 6);
    EXPECT_EQ(frame.width(), 324);
    const double screenRight = QGuiApplication::primaryScreen()->availableGeometry().right() + 1;
    // Centred under the item unless that would pass 8 inside the right edge.
    const double centred = strip.frame->left() + 144 - 162;
    EXPECT_EQ(frame.left(), qRound(std::min(centred, screenRight - 324 - 8)));
    // The height is the measured content plus the control row.
    PanelHost* host = controller->host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(frame.height(), host->heightForWidth(324) + 26);
    EXPECT_EQ(controller->heightCache().cachedHeight(ModuleID::mem, 324), frame.height());
}

TEST_F(PanelControllerTest, EscapeClosesAndArrowsStep) {
    controller->show(ModuleID::cpu);
    key(Qt::Key_Right);
    EXPECT_EQ(state.active(), ModuleID::mem);
    EXPECT_EQ(controller->host()->module(), ModuleID::mem);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(state.active(), ModuleID::app); // the strip's first item: the app menu
    key(Qt::Key_Left);
    EXPECT_EQ(state.active(), ModuleID::net); // wraps around
    key(Qt::Key_A);
    EXPECT_TRUE(controller->isOpen());
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(state.active(), std::nullopt);
    EXPECT_FALSE(controller->panelWindow()->isVisible());
}

TEST_F(PanelControllerTest, ShortcutsCloseThenAct) {
    int settings = 0;
    controller->openSettings = [&] {
        EXPECT_FALSE(controller->isOpen());
        ++settings;
    };
    controller->show(ModuleID::cpu);
    key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(state.active(), std::nullopt);
}

TEST_F(PanelControllerTest, KeysOfTheOpenPanelComeBeforeTheApplicationWideActions) {
    // The application's actions as the shell adds them: application-wide shortcuts on a window of
    // ours; Close Window hides whatever window is active, as the shell's does.
    QWidget other;
    other.show();
    struct Case {
        const char* name;
        QKeyCombination keys;
        int settings;
        int history;
    };
    const std::vector<Case> cases = {
        {"Ctrl+W", Qt::CTRL | Qt::Key_W, 0, 0},
        {"Ctrl+,", Qt::CTRL | Qt::Key_Comma, 1, 0},
        {"Ctrl+Alt+H", Qt::CTRL | Qt::ALT | Qt::Key_H, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int appAction = 0;
        QAction action;
        action.setShortcut(QKeySequence(c.keys));
        action.setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(&action, &QAction::triggered, [&] {
            ++appAction;
            if (QWidget* active = QApplication::activeWindow()) {
                active->close();
            }
        });
        other.addAction(&action);
        int settings = 0;
        int history = 0;
        controller->openSettings = [&] {
            EXPECT_FALSE(controller->isOpen());
            ++settings;
        };
        controller->openHistory = [&] {
            EXPECT_FALSE(controller->isOpen());
            ++history;
        };
        controller->show(ModuleID::cpu);
        QApplication::setActiveWindow(controller->panelWindow());
        ASSERT_TRUE(controller->isOpen());
        // Through the shortcut map, as a key from the window system goes.
        QTest::keyClick(controller->panelWindow(), c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(appAction, 0);
        EXPECT_FALSE(controller->panelWindow()->isVisible());
        EXPECT_EQ(state.active(), std::nullopt);
        EXPECT_EQ(settings, c.settings);
        EXPECT_EQ(history, c.history);
        // The outside-click watch went with the panel: a key now reaches the application's action.
        QApplication::setActiveWindow(&other);
        QTest::keyClick(&other, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(appAction, 1);
        other.removeAction(&action);
        other.show();
    }
}

TEST_F(PanelControllerTest, ContentThatGrowsWhileOpenGrowsThePanelLikeAFreshOpening) {
    QLabel* body = nullptr;
    PanelBodies bodies;
    bodies[ModuleID::mus] = [&](const PanelBodyContext&, QWidget* parent) -> QWidget* {
        body = new QLabel(QStringLiteral("one line"), parent);
        body->setWordWrap(true);
        return body;
    };
    controller->setPanelBodies(bodies);
    state.setOrder({ModuleID::cpu, ModuleID::mus});
    layout.frames[ModuleID::mus] = QRectF(104, 0, 80, 24);
    // A change of shape travels up the content's layouts one event-loop turn at a time.
    const auto settle = [] {
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
    };
    const auto grow = [&] {
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            lines << QStringLiteral("process %1").arg(i);
        }
        body->setText(lines.join(QLatin1Char('\n')));
        settle();
    };
    const auto freshHeight = [&] {
        controller->close();
        controller->heightCache().clear();
        controller->show(ModuleID::mus);
        return controller->panelWindow()->height();
    };

    controller->show(ModuleID::mus);
    ASSERT_NE(body, nullptr);
    const int before = controller->panelWindow()->height();
    const int top = controller->panelWindow()->y();
    grow();
    const int grown = controller->panelWindow()->height();
    EXPECT_GT(grown, before);
    EXPECT_EQ(controller->panelWindow()->y(), top);
    EXPECT_EQ(grown, freshHeight());
    // Reopened within the measurement's lifetime, the grown height is what is remembered.
    controller->close();
    controller->show(ModuleID::mus);
    EXPECT_EQ(controller->panelWindow()->height(), grown);

    // Content taller than the screen stops at the screen, as a fresh opening does.
    const auto available = panelAvailableArea(QRectF(QGuiApplication::primaryScreen()->availableGeometry()));
    body->setText(QString(QStringLiteral("row\n")).repeated(400));
    settle();
    const int tall = controller->panelWindow()->height();
    EXPECT_GT(tall, grown);
    EXPECT_LE(tall, available.height());
    EXPECT_EQ(tall, freshHeight());

    // A size of the user's own is kept.
    controller->close();
    state.modifyPrefs([](Prefs& prefs) {
        prefs.panelSizes = std::map<QString, PanelSize>{{QStringLiteral("mus"), {324, 200}}};
    });
    controller->show(ModuleID::mus);
    body->setText(QStringLiteral("short"));
    settle();
    grow();
    EXPECT_EQ(controller->panelWindow()->height(), 200);
}

TEST_F(PanelControllerTest, AClosedPanelSkipsTheTicksAndReopensOnTheLatestReadings) {
    int built = 0;
    int processRows = 0;
    controller->setMetricSpecBuilder(
        [&](ModuleID module, const MetricStore& readings, const AppState& appState, const ViewEnvironment& env) {
            ++built;
            MetricSpec spec = panelfixture::spec(module, readings, appState, env);
            for (int i = 0; i < processRows; ++i) {
                spec.rows.push_back({QStringLiteral("process %1").arg(i), QStringLiteral("1%"), std::nullopt, std::nullopt});
            }
            return spec;
        });
    const auto tick = [&](double cpu) {
        store.push(HistoryKey::cpu, cpu);
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
    };
    const auto figure = [&] {
        auto* panel = qobject_cast<MetricPanel*>(controller->host()->moduleView());
        return panel != nullptr && panel->readout() != nullptr ? panel->readout()->figure()->text() : QString();
    };

    controller->show(ModuleID::cpu);
    tick(41);
    EXPECT_EQ(figure(), QStringLiteral("41"));
    const int shortHeight = controller->panelWindow()->height();
    controller->close();
    const int builtWhenClosed = built;
    processRows = 6;
    for (double cpu : {52.0, 63.0, 74.0}) {
        tick(cpu);
    }
    EXPECT_EQ(built, builtWhenClosed);

    // Reopened, the kept panel shows what it skipped at once, taken in with one refresh, and
    // follows the ticks again.
    controller->heightCache().clear();
    controller->show(ModuleID::cpu);
    EXPECT_EQ(figure(), QStringLiteral("74"));
    EXPECT_EQ(built, builtWhenClosed + 1);
    tick(85);
    EXPECT_EQ(figure(), QStringLiteral("85"));
    // Its rows that came while it was closed make it as tall as a panel built afresh.
    const int reopenedHeight = controller->panelWindow()->height();
    EXPECT_GT(reopenedHeight, shortHeight);
    controller->close();
    controller->heightCache().clear();
    controller->setPanelBodies({});
    controller->show(ModuleID::cpu);
    EXPECT_EQ(controller->panelWindow()->height(), reopenedHeight);
}

TEST_F(PanelControllerTest, ClicksElsewhereClose) {
    controller->show(ModuleID::cpu);
    const QRect panel = controller->panelWindow()->geometry();
    controller->handleOutsideButton(1, panel.center());
    EXPECT_TRUE(controller->isOpen());
    controller->handleOutsideButton(1, strip.frame->center());
    EXPECT_TRUE(controller->isOpen()); // the strip's own handler decides
    controller->handleOutsideButton(4, QPointF(5, 500)); // a wheel turn isn't a click
    EXPECT_TRUE(controller->isOpen());
    controller->handleOutsideButton(3, QPointF(5, 500));
    EXPECT_FALSE(controller->isOpen());

    // A click in another window of ours closes too.
    controller->show(ModuleID::cpu);
    QWidget other;
    other.resize(100, 100);
    other.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), other.mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&other, &press);
    EXPECT_FALSE(controller->isOpen());
}

// On a busy machine the display's word of a press in the panel (its corner, a drag starting) may
// be handled once the pointer has moved on out of the frame: the press the panel's window got for
// it keeps the panel open. A press no window of ours got closes it, as a click elsewhere.
TEST_F(PanelControllerTest, APressInThePanelHandledAfterThePointerLeftKeepsItOpen) {
    controller->show(ModuleID::cpu);
    QCursor::setPos(5, 500);
    ASSERT_EQ(QCursor::pos(), QPoint(5, 500));
    ASSERT_FALSE(controller->panelWindow()->geometry().contains(QCursor::pos()));
    controller->handleDisplayButton(1, 1000);
    controller->handleWindowPress(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->isOpen());

    controller->handleDisplayButton(1, 1001);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isOpen());
}

TEST_F(PanelControllerTest, EnvironmentChangesAndAClearedActiveClose) {
    controller->show(ModuleID::cpu);
    controller->dismissForEnvironmentChange();
    EXPECT_FALSE(controller->isOpen());
    controller->show(ModuleID::net);
    state.setActive(std::nullopt); // for example the module was hidden
    EXPECT_FALSE(controller->panelWindow()->isVisible());
}

TEST_F(PanelControllerTest, APanelClosedOrIconifiedFromOutsideIsClosedByTheController) {
    // A close request (the window manager's, or a close of the window) and the window manager
    // iconifying the panel take it off the screen without the controller: it must still learn the
    // panel is closed, or the next click on the item would "close" it and the click be lost.
    struct Case {
        const char* name;
        std::function<void(QWidget*)> hide;
    };
    const std::vector<Case> cases = {
        {"close request", [](QWidget* window) { window->close(); }},
        {"iconified", [](QWidget* window) { window->setWindowState(window->windowState() | Qt::WindowMinimized); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->show(ModuleID::cpu);
        ASSERT_TRUE(controller->isOpen());
        c.hide(controller->panelWindow());
        EXPECT_FALSE(controller->isOpen());
        EXPECT_EQ(state.active(), std::nullopt);
        EXPECT_FALSE(controller->panelWindow()->isVisible());
        // The same item opens it again at once.
        controller->show(ModuleID::cpu);
        EXPECT_TRUE(controller->isOpen());
        EXPECT_FALSE(controller->panelWindow()->isMinimized());
        controller->close();
    }
}

TEST_F(PanelControllerTest, OnlyLeavingTheApplicationAfterThePanelOpenedClosesIt) {
    // Qt tells of a window's lost focus a moment late, in case the focus comes straight back. A
    // panel opened in that moment (a click on the strip right after Settings was hidden, or right
    // after Escape closed the panel) must not take that late word for the user leaving.
    const auto leave = [] {
        emit qApp->focusWindowChanged(nullptr);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    };
    QWidget settings;
    settings.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    settings.hide();

    for (const char* opening : {"after another window of ours was hidden", "after the panel itself closed"}) {
        SCOPED_TRACE(opening);
        controller->show(ModuleID::cpu);
        leave();
        EXPECT_TRUE(controller->isOpen());
        // Once the panel has had the focus, leaving the application closes it.
        emit qApp->focusWindowChanged(controller->panelWindow()->windowHandle());
        leave();
        EXPECT_FALSE(controller->isOpen());
    }
    // The application becoming active while the panel is open counts as much.
    controller->show(ModuleID::cpu);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    leave();
    EXPECT_FALSE(controller->isOpen());
}

TEST_F(PanelControllerTest, CornerDragSavesTheSizeOnceAndHoverWaits) {
    controller->show(ModuleID::cpu);
    int prefsChanges = 0;
    QObject::connect(&state, &AppState::prefsChanged, [&prefsChanges] { ++prefsChanges; });
    PanelResizeHandle* handle = controller->panelWindow()->viewport()->resizeHandle();
    ASSERT_NE(handle, nullptr);
    const QRect before = controller->panelWindow()->geometry();
    const QPointF grab = before.bottomRight();
    handle->beginDrag(grab);
    handle->dragTo(grab + QPointF(10, -20));
    controller->switchOnHover(ModuleID::mem); // no switching during a drag
    EXPECT_EQ(state.active(), ModuleID::cpu);
    handle->dragTo(grab + QPointF(30, -40));
    EXPECT_EQ(prefsChanges, 0);
    handle->endDrag();
    EXPECT_EQ(prefsChanges, 1);
    const QSize after = controller->panelWindow()->size();
    EXPECT_EQ(after, QSize(before.width() + 30, before.height() - 40));
    ASSERT_TRUE(state.prefs().panelSizes.has_value());
    EXPECT_EQ(state.prefs().panelSizes->at(QStringLiteral("cpu")), (PanelSize{after.width() * 1.0, after.height() * 1.0}));
    EXPECT_EQ(controller->panelWindow()->geometry().topLeft(), before.topLeft());

    // Reopening keeps the size; "Reset size" forgets it.
    controller->close();
    controller->show(ModuleID::cpu);
    EXPECT_EQ(controller->panelWindow()->size(), after);
    controller->resetSize(ModuleID::cpu);
    EXPECT_EQ(controller->panelWindow()->width(), 324);
    EXPECT_FALSE(state.prefs().panelSizes->contains(QStringLiteral("cpu")));

    controller->switchOnHover(ModuleID::mem);
    EXPECT_EQ(state.active(), ModuleID::mem);
}

TEST_F(PanelControllerTest, WithoutAStripWindowThePanelStaysHidden) {
    strip.frame.reset();
    controller->show(ModuleID::cpu);
    EXPECT_EQ(state.active(), std::nullopt);
    EXPECT_FALSE(controller->panelWindow()->isVisible());
}

TEST_F(PanelControllerTest, PlaceholderBodiesAndTheAppMenuWithoutControls) {
    controller->show(ModuleID::app);
    ASSERT_TRUE(controller->isOpen());
    EXPECT_EQ(controller->panelWindow()->viewport()->resizeHandle(), nullptr);
    EXPECT_EQ(controller->panelWindow()->width(), 248);
    controller->show(ModuleID::dash);
    EXPECT_NE(controller->panelWindow()->viewport()->resizeHandle(), nullptr);
    EXPECT_EQ(controller->panelWindow()->width(), 560);
}

TEST_F(PanelControllerTest, RegisteredBodiesReplaceThePlaceholderAndReachTheControllersActions) {
    state.setOrder({ModuleID::cpu, ModuleID::mus, ModuleID::clk});
    layout.frames[ModuleID::mus] = QRectF(104, 0, 80, 24);
    layout.frames[ModuleID::clk] = QRectF(184, 0, 116, 24);
    QStringList journal;
    std::vector<ModuleID> shown;
    controller->onPlayPause = [&] { journal << QStringLiteral("play/pause"); };
    controller->onNext = [&] { journal << QStringLiteral("next"); };
    controller->onPrev = [&] { journal << QStringLiteral("previous"); };
    controller->onSetVolume = [&](double volume) { journal << QStringLiteral("volume %1").arg(volume); };
    controller->onShowModule = [&](ModuleID module) { shown.push_back(module); };
    PanelCallbacks captured;
    QLabel* built = nullptr;
    PanelBodies bodies;
    bodies[ModuleID::mus] = [&](const PanelBodyContext& context, QWidget* parent) -> QWidget* {
        EXPECT_EQ(context.module, ModuleID::mus);
        EXPECT_EQ(&context.store, &store);
        EXPECT_EQ(&context.state, &state);
        captured = context.callbacks;
        built = new QLabel(QStringLiteral("Now Playing body"), parent);
        return built;
    };
    // A factory that builds nothing leaves the placeholder.
    bodies[ModuleID::clk] = [](const PanelBodyContext&, QWidget*) -> QWidget* { return nullptr; };
    controller->setPanelBodies(bodies);

    controller->show(ModuleID::mus);
    ASSERT_TRUE(controller->isOpen());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(controller->host()->moduleView(), built);
    captured.onPlayPause();
    captured.onNext();
    captured.onPrev();
    captured.onSetVolume(0.5);
    EXPECT_EQ(journal, (QStringList{"play/pause", "next", "previous", "volume 0.5"}));

    controller->step(1);
    EXPECT_EQ(state.active(), ModuleID::clk);
    ASSERT_NE(controller->host()->moduleView(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(controller->host()->moduleView()), nullptr);
    EXPECT_EQ(shown, (std::vector<ModuleID>{ModuleID::mus, ModuleID::clk}));

    // Once the controller is gone the body's actions do nothing.
    controller.reset();
    captured.onPlayPause();
    EXPECT_EQ(journal.size(), 4);
}

TEST_F(PanelControllerTest, APanelWithoutAResizeHandleIgnoresASavedSize) {
    controller->show(ModuleID::app);
    const QSize designed = controller->panelWindow()->size();
    controller->close();
    state.modifyPrefs([](Prefs& prefs) { prefs.panelSizes = std::map<QString, PanelSize>{{QStringLiteral("app"), {800, 766}}}; });
    controller->show(ModuleID::app);
    EXPECT_EQ(controller->panelWindow()->viewport()->resizeHandle(), nullptr);
    EXPECT_EQ(controller->panelWindow()->size(), designed);
}

// The keyboard in a panel with a choice (the AI panels' Limits and Costs): Tab enters it on its
// checked choice, Right and Left move among its choices, and at its ends they step modules as
// elsewhere, replacing the panel, focused choice and all; the next panel opens with its content
// focused, named by the panel's title.
TEST_F(PanelControllerTest, ArrowsMoveAmongAChoicesButStepModulesAtItsEnds) {
    SegmentedControl* choice = nullptr;
    claudeCodeAsAChoice(choice, true);
    const auto press = [](int code) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        if (QApplication::focusWidget() != nullptr) {
            QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &up);
        }
    };
    const auto openOnTheChoice = [&] {
        controller->show(ModuleID::cc);
        ASSERT_TRUE(controller->isOpen());
        QWidget* window = controller->panelWindow();
        // A content put into the shown window shows a turn of the event loop later.
        const QDeadlineTimer deadline(5000);
        while ((!window->isActiveWindow() || !controller->host()->isVisible()) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(window->isActiveWindow());
        ASSERT_TRUE(controller->host()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), controller->host());
        EXPECT_EQ(controller->host()->accessibleName(), QStringLiteral("Claude Code"));
        press(Qt::Key_Tab);
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), choice->segmentButton(0));
    };

    openOnTheChoice();
    press(Qt::Key_Right);
    EXPECT_EQ(state.active(), ModuleID::cc);
    EXPECT_EQ(QApplication::focusWidget(), choice->segmentButton(1));
    EXPECT_TRUE(choice->isSegmentSelected(1));
    press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), choice->segmentButton(0));
    EXPECT_TRUE(choice->isSegmentSelected(0));
    // Left of the first choice: the module before, the panel replaced under the focused choice.
    press(Qt::Key_Left);
    EXPECT_EQ(state.active(), ModuleID::cpu);
    EXPECT_EQ(QApplication::focusWidget(), controller->host());
    EXPECT_EQ(controller->host()->accessibleName(), QStringLiteral("CPU"));

    openOnTheChoice();
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(state.active(), ModuleID::mem);
    EXPECT_EQ(QApplication::focusWidget(), controller->host());

    // The panel replaced by another opening while a choice holds the focus (a click on the strip).
    openOnTheChoice();
    controller->show(ModuleID::cpu);
    EXPECT_EQ(state.active(), ModuleID::cpu);
    EXPECT_EQ(QApplication::focusWidget(), controller->host());
}

namespace {

// Opens `module`'s panel and waits until its window is active with its content shown and focused.
void openShown(PanelController& controller, ModuleID module) {
    controller.show(module);
    ASSERT_TRUE(controller.isOpen());
    QWidget* window = controller.panelWindow();
    const QDeadlineTimer deadline(5000);
    while ((!window->isActiveWindow() || !controller.host()->isVisible()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(window->isActiveWindow());
    ASSERT_EQ(QApplication::focusWidget(), controller.host());
}

// A key press and release sent to the focused widget, with no turn of the event loop after it (as
// keys waiting one behind the other are handled).
void pressNow(int code) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target, &up);
}

} // namespace

TEST_F(PanelControllerTest, ATabRightBehindTheArrowThatSwitchedThePanelMovesInTheNewPanel) {
    SegmentedControl* choice = nullptr;
    claudeCodeAsAChoice(choice, false);
    openShown(*controller, ModuleID::cpu);
    pressNow(Qt::Key_Right);
    ASSERT_EQ(state.active(), ModuleID::cc);
    pressNow(Qt::Key_Tab);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), choice->segmentButton(0));
}

TEST_F(PanelControllerTest, LeftAndRightOnAFocusedSliderChangeItsValueAndKeepThePanel) {
    state.setOrder({ModuleID::cpu, ModuleID::mus, ModuleID::mem});
    layout.frames[ModuleID::mus] = QRectF(104, 0, 80, 24);
    layout.frames[ModuleID::mem] = QRectF(184, 0, 116, 24);
    QSlider* slider = nullptr;
    PanelBodies bodies;
    bodies[ModuleID::mus] = [&](const PanelBodyContext&, QWidget* parent) -> QWidget* {
        slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 10);
        slider->setValue(5);
        slider->setFocusPolicy(Qt::StrongFocus);
        return slider;
    };
    controller->setPanelBodies(bodies);
    openShown(*controller, ModuleID::mus);
    pressNow(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), slider);
    pressNow(Qt::Key_Right);
    ASSERT_EQ(state.active(), ModuleID::mus); // (another panel would have taken the slider away)
    EXPECT_EQ(slider->value(), 6);
    pressNow(Qt::Key_Left);
    pressNow(Qt::Key_Left);
    ASSERT_EQ(state.active(), ModuleID::mus);
    EXPECT_EQ(slider->value(), 4);
    // Off the slider, the arrows step panels again.
    controller->host()->setFocus(Qt::OtherFocusReason);
    pressNow(Qt::Key_Right);
    EXPECT_EQ(state.active(), ModuleID::mem);
}
