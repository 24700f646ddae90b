// The utility-window controller: one window built on first use, hidden (never destroyed) on close,
// positions stored on every move and fitted to the screens each time it is shown.
#include "shell/KestrevaneWindowController.h"

#include "core/AppState.h"
#include "shell/WindowHostView.h"
#include "theme/KeepsViewState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

struct Saved {
    std::optional<QPointF> origin;
    int builds = 0;
};

std::unique_ptr<KestrevaneWindowController> makeController(AppState& state, Saved& saved, QSizeF size,
                                                           std::vector<QRectF> screens) {
    auto controller = std::make_unique<KestrevaneWindowController>(
        state, size, QStringLiteral("Settings"),
        [&saved] {
            ++saved.builds;
            return new QLabel(QStringLiteral("content"));
        },
        [&saved] { return saved.origin; }, [&saved](QPointF origin) { saved.origin = origin; });
    controller->setScreenFrames([screens] { return screens; });
    return controller;
}

// Content that keeps a number across a rebuild.
struct KeepingContent : QLabel, KeepsViewState {
    int shown = 0;
    std::any keptViewState() const override { return shown; }
    void restoreViewState(const std::any& kept) override {
        if (const int* value = std::any_cast<int>(&kept)) {
            shown = *value;
        }
    }
};

}  // namespace

TEST(KestrevaneWindowController, AHiddenWindowIsFreedAndComesBackAsItWasLeft) {
    AppState state(false);
    Saved saved{QPointF(120, 90)};
    QPointer<KeepingContent> content;
    KestrevaneWindowController controller(
        state, QSizeF(700, 426), QStringLiteral("Usage History"),
        [&saved, &content] {
            ++saved.builds;
            content = new KeepingContent;
            return content.data();
        },
        [&saved] { return saved.origin; }, [&saved](QPointF origin) { saved.origin = origin; });
    controller.setScreenFrames([] { return std::vector<QRectF>{QRectF(0, 0, 1920, 1080)}; });
    controller.show();
    controller.window()->move(300, 200);
    content->shown = 7;

    // A shown window is never freed.
    controller.releaseWindow();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(saved.builds, 1);

    // Hidden, it goes with its content; shown again, it is built anew where it was, as it was.
    QPointer<KestrevaneUtilityWindow> first = controller.window();
    controller.close();
    controller.releaseWindow();
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(controller.host(), nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(content.isNull());
    controller.show();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(saved.builds, 2);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.window()->pos(), QPoint(300, 200));
    ASSERT_FALSE(content.isNull());
    EXPECT_EQ(content->shown, 7);
    EXPECT_EQ(controller.host()->content(), content.data());
}

TEST(KestrevaneWindowController, CloseHidesAndShowBringsBackTheSameWindowInPlace) {
    AppState state(false);
    Saved saved{QPointF(120, 90)};
    auto controller = makeController(state, saved, QSizeF(700, 426), {QRectF(0, 0, 1920, 1080)});
    EXPECT_EQ(controller->window(), nullptr);
    controller->show();
    KestrevaneUtilityWindow* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->pos(), QPoint(120, 90));
    EXPECT_EQ(window->size(), QSize(700, 426));

    window->move(300, 200);
    EXPECT_EQ(saved.origin, QPointF(300, 200));

    // The close dot and a close request (Ctrl+W, the window manager) only hide.
    static_cast<QAbstractButton*>(controller->host()->titleBar()->lights()->closeDot())->click();
    EXPECT_FALSE(window->isVisible());
    controller->show();
    EXPECT_EQ(controller->window(), window);
    window->close();
    EXPECT_FALSE(window->isVisible());
    controller->show();
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(window->pos(), QPoint(300, 200));
    EXPECT_EQ(saved.builds, 1);
}

TEST(KestrevaneWindowController, CloseWindowKeysSentToTheWindowHideIt) {
    // Keys sent to the window itself while no window of ours is active (so the application-wide
    // Close Window never sees them) reach the window: only Close Window's and Escape hide it (an
    // Escape a control took never reaches it; a held one's repeats close nothing).
    AppState state(false);
    Saved saved{QPointF(120, 90)};
    auto controller = makeController(state, saved, QSizeF(700, 426), {QRectF(0, 0, 1920, 1080)});
    struct Case {
        QKeyCombination keys;
        bool hides;
        bool repeated = false;
    };
    for (const Case& c : {Case{Qt::CTRL | Qt::Key_W, true}, Case{QKeyCombination(Qt::Key_W), false},
                          Case{Qt::CTRL | Qt::SHIFT | Qt::Key_W, false}, Case{Qt::CTRL | Qt::Key_Q, false},
                          Case{QKeyCombination(Qt::Key_Escape), true}, Case{Qt::SHIFT | Qt::Key_Escape, false},
                          Case{QKeyCombination(Qt::Key_Escape), false, true}}) {
        SCOPED_TRACE(QKeySequence(c.keys).toString().toStdString());
        controller->show();
        QApplication::setActiveWindow(nullptr);
        QKeyEvent press(QEvent::KeyPress, c.keys.key(), c.keys.keyboardModifiers(), QString(), c.repeated);
        QApplication::sendEvent(controller->host(), &press);
        EXPECT_EQ(controller->window()->isVisible(), !c.hides);
    }
}

TEST(KestrevaneWindowController, NoSavedOriginCentresOnTheScreen) {
    AppState state(false);
    Saved saved;
    auto controller = makeController(state, saved, QSizeF(400, 300), {QRectF(0, 0, 4000, 4000)});
    controller->show();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint centre = controller->window()->geometry().center();
    EXPECT_LE((centre - screen->availableGeometry().center()).manhattanLength(), 2);
}

// The fit and the clamp at show time use the same screen: the one the window overlaps most.
TEST(KestrevaneWindowController, ShowFitsAndClampsToTheScreenWithTheLargestOverlap) {
    AppState state(false);
    Saved saved{QPointF(700, 100)};
    const QRectF small(0, 0, 800, 600);
    const QRectF large(800, 0, 1920, 1080);
    auto controller = makeController(state, saved, QSizeF(900, 620), {small, large});
    controller->show();
    EXPECT_EQ(controller->window()->geometry(), QRect(800, 100, 900, 620));
    EXPECT_EQ(controller->window()->minimumSize(), QSize(900, 620));
}

TEST(KestrevaneWindowController, ShowShrinksToASmallScreenAndBringsBackADisconnectedOne) {
    AppState state(false);
    Saved saved{QPointF(2500, 40)};  // on a screen that is gone
    auto controller = makeController(state, saved, QSizeF(900, 620), {QRectF(0, 25, 800, 560)});
    controller->show();
    EXPECT_EQ(controller->window()->geometry(), QRect(0, 25, 800, 560));
    EXPECT_EQ(controller->window()->minimumSize(), QSize(800, 560));
}

TEST(KestrevaneWindowController, ShowingAMinimisedWindowRestoresIt) {
    AppState state(false);
    Saved saved{QPointF(120, 90)};
    auto controller = makeController(state, saved, QSizeF(700, 426), {QRectF(0, 0, 1920, 1080)});
    controller->show();
    controller->window()->showMinimized();
    ASSERT_TRUE(controller->window()->isMinimized());
    controller->show();
    EXPECT_FALSE(controller->window()->isMinimized());
    EXPECT_TRUE(controller->window()->isVisible());
}

// Saved origins at and beyond the integer limits reach no integer arithmetic unbounded: the window
// is placed on the screen.
TEST(KestrevaneWindowController, OriginsAtTheIntegerLimitsArePlacedOnTheScreen) {
    const double limits[] = {2147483647.0, -2147483648.0, 1e300, -1e300, 9.2e18};
    for (double x : limits) {
        for (double y : {x, 40.0}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            AppState state(false);
            Saved saved{QPointF(x, y)};
            auto controller = makeController(state, saved, QSizeF(700, 426), {QRectF(0, 0, 1920, 1080)});
            controller->show();
            EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(controller->window()->geometry()))
                << controller->window()->geometry().x() << "," << controller->window()->geometry().y();
        }
    }
}

// A window Qt counts shown but the server no longer shows is freed only when it was withdrawn: the
// window manager holds a window of another workspace or a minimised one (WM_STATE Normal or
// Iconic), and without a window manager nobody holds it.
TEST(KestrevaneWindowController, AWindowOffTheScreenIsFreedOnlyWhenWithdrawn) {
    using x11::WmState;
    struct Case {
        const char* what;
        x11::WindowHold hold;
        bool freed;
    };
    const Case cases[] = {
        {"on the screen", {true, WmState::normal, true}, false},
        {"on another workspace (Iconic)", {false, WmState::iconic, true}, false},
        {"on another workspace (Normal)", {false, WmState::normal, true}, false},
        {"withdrawn, the window manager running", {false, WmState::withdrawn, true}, true},
        {"unmapped, no window manager", {false, WmState::withdrawn, false}, true},
        {"unmapped, a window manager's state left behind", {false, WmState::normal, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState state(false);
        Saved saved{QPointF(120, 90)};
        auto controller = makeController(state, saved, QSizeF(700, 426), {QRectF(0, 0, 1920, 1080)});
        std::optional<std::uint32_t> asked;
        controller->setHoldReader([&asked, hold = c.hold](std::uint32_t window) {
            asked = window;
            return std::optional<x11::WindowHold>(hold);
        });
        controller->show();
        ASSERT_TRUE(controller->window()->isVisible());
        controller->releaseWindow();
        EXPECT_EQ(controller->window() == nullptr, c.freed);
        ASSERT_TRUE(asked.has_value());
        // Shown again, a freed window is built anew; a kept one is the same window.
        controller->show();
        ASSERT_NE(controller->window(), nullptr);
        EXPECT_EQ(saved.builds, c.freed ? 2 : 1);
    }
}
