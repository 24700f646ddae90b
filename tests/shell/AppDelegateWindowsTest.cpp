// The application's own windows inside the running delegate: onboarding's three ways to finish
// (each remembered in the state file), Settings and Usage History keeping their places, reopening,
// About, the shortcut's availability and the launch-at-login read.
#include "shell/AppDelegate.h"

#include "core/AddressOpener.h"
#include "core/AppState.h"
#include "core/Persistence.h"
#include "core/Sampler.h"
#include "FakeDelayedCalls.h"
#include "panels/PanelController.h"
#include "shell/AboutView.h"
#include "shell/AboutWindowController.h"
#include "shell/DecoratedWindow.h"
#include "shell/KestrevaneWindowController.h"
#include "shell/NoOpener.h"
#include "shell/OnboardingController.h"
#include "shell/OnboardingPages.h"
#include "shell/OnboardingView.h"
#include "shell/VisibilityScheduler.h"
#include "shell/WindowButtons.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Runs a whole AppDelegate on a temporary folder, with fake time, no samplers and a stub opener,
// and checks which windows open and what is remembered. Building a Launch takes the delegate
// through applicationDidFinishLaunching; destroying it waits for the state's writes. A test of a
// restart therefore ends one Launch in an inner scope and builds a second on the same
// QTemporaryDir, which can know of the first only through that folder. Delayed work waits until a
// test advances calls, whose clock the delegate shares.
struct Launch {
    explicit Launch(const QString& folder, bool startsAtLogin = false) {
        AppDelegate::Environment env;
        env.persistence = std::make_shared<Persistence>(PersistencePaths{folder});
        env.clock = clock;
        env.calls = calls;
        env.registerFonts = false;
        env.followDesktopSettings = false;
        env.makeSamplers = [] { return std::vector<std::unique_ptr<Sampler>>{}; };
        env.opener = std::make_shared<NoOpener>();
        env.launchAtLogin = [startsAtLogin] { return startsAtLogin; };
        delegate = std::make_unique<AppDelegate>(std::move(env));
        delegate->applicationDidFinishLaunching();
    }
    ~Launch() {
        // Pending writes get time to finish while the state still exists, so the next Launch on
        // this folder doesn't read it half-way through a save.
        delegate->appState().waitForWrites(5000);
        delegate.reset();
    }

    AppState& state() { return delegate->appState(); }
    OnboardingView* onboardingView() { return delegate->onboarding()->view(); }
    // Clicks forward until the step index is steps() - 1, one click short of finishing: with four
    // steps, three clicks from step 0 stop at step 3.
    void walkToLastStep() {
        while (onboardingView()->step() < onboardingView()->steps() - 1) {
            onboardingView()->forwardButton()->click();
        }
    }

    // Must stay above calls, whose initialiser takes this clock. Both are ready before the
    // constructor's body hands them to the delegate.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    std::shared_ptr<shelltest::FakeDelayedCalls> calls = std::make_shared<shelltest::FakeDelayedCalls>(clock);
    std::unique_ptr<AppDelegate> delegate;
};

}  // namespace

TEST(AppDelegateWindows, OpenKestrevaneFinishesOnboardingAndOpensTheDashboard) {
    QTemporaryDir data;
    {
        Launch first(data.path());
        ASSERT_NE(first.delegate->onboarding()->window(), nullptr);
        EXPECT_TRUE(first.delegate->onboarding()->window()->isVisible());
        first.walkToLastStep();
        // On the last step the same forward button ends onboarding instead of turning a page.
        first.onboardingView()->forwardButton()->click();
        EXPECT_EQ(first.delegate->onboarding()->window(), nullptr);
        EXPECT_TRUE(first.state().prefs().hasOnboarded);
        // The dashboard opens through a delayed call, so it is looked for only after fake time has
        // moved.
        first.calls->advance(0.35);
        EXPECT_EQ(first.state().active(), ModuleID::dash);
    }
    Launch again(data.path());
    EXPECT_TRUE(again.state().prefs().hasOnboarded);
    EXPECT_EQ(again.delegate->onboarding()->window(), nullptr);
}

TEST(AppDelegateWindows, OpenSettingsFinishesOnboardingAtTheMenuBarTab) {
    QTemporaryDir data;
    {
        Launch first(data.path());
        first.walkToLastStep();
        first.onboardingView()->allSetPage()->openSettingsButton()->click();
        EXPECT_EQ(first.delegate->onboarding()->window(), nullptr);
        EXPECT_EQ(first.state().requestedSettingsTab(), QStringLiteral("menuBar"));
        ASSERT_NE(first.delegate->settingsWindow()->window(), nullptr);
        EXPECT_TRUE(first.delegate->settingsWindow()->window()->isVisible());
        // A full second is well past the 0.35 that is enough for the dashboard after the forward
        // button, so a panel wrongly scheduled here would have opened by now.
        first.calls->advance(1);
        EXPECT_FALSE(first.state().active().has_value());
    }
    Launch again(data.path());
    EXPECT_EQ(again.delegate->onboarding()->window(), nullptr);
}

TEST(AppDelegateWindows, ClosingOnboardingFinishesItWithoutAPanel) {
    QTemporaryDir data;
    {
        Launch first(data.path());
        // Closed part-way, at step 2, to show that finishing doesn't depend on reaching the last
        // page.
        first.onboardingView()->setStep(2);
        first.delegate->onboarding()->window()->close();
        EXPECT_TRUE(first.state().prefs().hasOnboarded);
        EXPECT_TRUE(first.delegate->visibility()->hasPendingCheck());
        first.calls->advance(1);
        EXPECT_FALSE(first.state().active().has_value());
    }
    Launch again(data.path());
    EXPECT_TRUE(again.state().prefs().hasOnboarded);
    EXPECT_EQ(again.delegate->onboarding()->window(), nullptr);
}

TEST(AppDelegateWindows, ReopenBringsOnboardingForwardOtherwiseSettings) {
    QTemporaryDir data;
    Launch launch(data.path());
    DecoratedWindow* onboarding = launch.delegate->onboarding()->window();
    ASSERT_NE(onboarding, nullptr);
    launch.delegate->reopen();
    // A null window means Settings was never built: reopening was answered by onboarding alone.
    EXPECT_EQ(launch.delegate->settingsWindow()->window(), nullptr);
    onboarding->close();
    launch.delegate->reopen();
    ASSERT_NE(launch.delegate->settingsWindow()->window(), nullptr);
    EXPECT_TRUE(launch.delegate->settingsWindow()->window()->isVisible());
}

TEST(AppDelegateWindows, UtilityWindowsComeBackWhereTheyWere) {
    QTemporaryDir data;
    {
        Launch first(data.path());
        first.delegate->onboarding()->window()->close();
        first.delegate->openHistory();
        KestrevaneUtilityWindow* history = first.delegate->historyWindow()->window();
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->size(), QSize(700, 426));
        history->move(40, 30);
        // The move reaches the state at once, before any save; the second launch below checks the
        // saved copy.
        EXPECT_EQ(first.state().historyPos(), (WindowOrigin{40, 30}));
        history->close();
        EXPECT_FALSE(history->isVisible());
        first.delegate->openHistory();
        // The same pointer shows that closing merely hid the window, so its object is kept for the
        // next opening.
        EXPECT_EQ(first.delegate->historyWindow()->window(), history);
        first.state().saveNow();
    }
    Launch again(data.path());
    again.delegate->openHistory();
    EXPECT_EQ(again.delegate->historyWindow()->window()->pos(), QPoint(40, 30));
}

TEST(AppDelegateWindows, AboutIsMadeOnceAndReused) {
    QTemporaryDir data;
    Launch launch(data.path());
    launch.delegate->showAbout();
    DecoratedWindow* about = launch.delegate->about()->window();
    ASSERT_NE(about, nullptr);
    launch.delegate->about()->view()->okButton()->click();
    EXPECT_FALSE(about->isVisible());
    // Asks again by the panels' route rather than showAbout, and must arrive at the same window.
    launch.delegate->panelController()->onAbout();
    EXPECT_EQ(launch.delegate->about()->window(), about);
    EXPECT_TRUE(about->isVisible());
}

TEST(AppDelegateWindows, StartUpReadsLaunchAtLoginAndTheShortcut) {
    QTemporaryDir data;
    Launch launch(data.path(), true);
    EXPECT_TRUE(launch.state().prefs().launchAtLogin);
    // Offscreen there is no X server to grab the key from.
    EXPECT_FALSE(launch.state().dashboardShortcutAvailable());
    // Turning the shortcut off needs no key grab, so availability comes back even without a
    // server.
    launch.state().setDashboardShortcut(DashboardShortcut::off);
    EXPECT_TRUE(launch.state().dashboardShortcutAvailable());
}
