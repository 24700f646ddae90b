// Onboarding: navigation, what the pages show, and the three ways it ends.
#include "shell/OnboardingController.h"

#include "core/AppState.h"
#include "shell/DecoratedWindow.h"
#include "shell/OnboardingPages.h"
#include "shell/OnboardingRules.h"
#include "shell/OnboardingView.h"
#include "shell/WindowButtons.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// A controller whose hooks record what the owner is asked to do, in order.
struct OnboardingHarness {
    // The hooks are given by position and capture `this`, so the harness must stay where it was
    // built: a copy or a move would leave the controller's hooks writing to the old object.
    explicit OnboardingHarness(AppState& state)
        : controller(state, OnboardingHooks{
                                [this] { calls.push_back("openSettings"); },
                                [this](bool openedSettings) {
                                    // The flag is recorded as part of the text, so one comparison
                                    // of the whole list checks which hooks ran, their order and
                                    // this argument together.
                                    calls.push_back(openedSettings ? "finish(true)" : "finish(false)");
                                },
                                [this] { calls.push_back("closed"); },
                            }) {}

    // Declared before the controller, so it is built first and destroyed last; a hook called while
    // the controller is being destroyed still finds a live list.
    std::vector<std::string> calls;
    OnboardingController controller;
};

// Stops on the last step without pressing its button, because that press is what finishes
// onboarding. With 4 steps it clicks three times, from step 0 to step 3. Each click has to advance
// the view, or the loop never ends.
void walkToLastStep(OnboardingView& view) {
    while (view.step() < view.steps() - 1) {
        view.forwardButton()->click();
    }
}

}  // namespace

TEST(Onboarding, NavigationButtonsAndLabels) {
    AppState state(false);
    OnboardingView view(state, {}, 4);
    struct Expect {
        int step;
        bool back;
        const char* forward;
    };
    // One view is walked through all its steps, so each row relies on the click made by the row
    // before it. Step 3 is checked but not clicked, since the button there no longer leads to
    // another step.
    for (const Expect& e : {Expect{0, false, "Continue"}, Expect{1, true, "Continue"}, Expect{2, true, "Continue"},
                            Expect{3, true, "Open Kestrevane"}}) {
        SCOPED_TRACE(e.step);
        EXPECT_EQ(view.step(), e.step);
        // The view is never shown, so isVisible would be false for every button. isVisibleTo tells
        // whether the button would be visible once the view is.
        EXPECT_EQ(view.backButton()->isVisibleTo(&view), e.back);
        EXPECT_EQ(view.forwardButton()->text(), QString::fromUtf8(e.forward));
        if (e.step < 3) {
            view.forwardButton()->click();
        }
    }
    view.backButton()->click();
    EXPECT_EQ(view.step(), 2);
    // A step past the end, here 7, maps to the closing page instead of failing.
    EXPECT_EQ(onboarding::pageFor(7), onboarding::Page::allSet);
}

TEST(Onboarding, FolderDetectionLooksInHome) {
    QTemporaryDir home;
    testsupport::ScopedEnv env("HOME", home.path());
    AppState state(false);
    OnboardingView view(state, {}, 4);
    view.setStep(2);
    AIUsagePage* page = view.aiUsagePage();
    EXPECT_EQ(page->claudeDetail()->text(), QStringLiteral("Not detected yet"));
    EXPECT_EQ(page->codexDetail()->text(), QStringLiteral("Not detected yet"));

    ASSERT_TRUE(QDir(home.path()).mkdir(".claude"));
    QFile codexFile(home.filePath(".codex"));  // a file counts as well
    ASSERT_TRUE(codexFile.open(QIODevice::WriteOnly));
    codexFile.close();
    EXPECT_FALSE(page->claudeDetected());  // nothing changes until the page is shown again
    // Going back to step 1 and forward again shows the page anew, and that is when the home folder
    // is looked at again.
    view.backButton()->click();
    view.forwardButton()->click();
    EXPECT_TRUE(page->claudeDetected());
    EXPECT_EQ(page->claudeDetail()->text(), QStringLiteral("Detected \u00b7 reading ~/.claude locally"));
    EXPECT_EQ(page->codexDetail()->text(), QStringLiteral("Detected \u00b7 reading ~/.codex locally"));
}

TEST(Onboarding, CalendarRequestFollowsTheState) {
    AppState state(false);
    int requests = 0;
    // Stands in for the real request and leaves it pending, so the page can be checked while busy.
    // The answer is given by hand further down, through the same state.
    state.requestCalendarAccess = [&] {
        ++requests;
        state.setCalendarAccessIsBusy(true);
    };
    OnboardingHarness harness(state);
    ASSERT_TRUE(harness.controller.showIfNeeded());
    OnboardingView* view = harness.controller.view();
    view->setStep(1);
    PermissionsPage* page = view->permissionsPage();
    EXPECT_EQ(page->grantButton()->text(), QStringLiteral("Grant"));
    EXPECT_FALSE(page->calendarMessage()->isVisibleTo(page));
    page->grantButton()->click();
    EXPECT_EQ(requests, 1);
    // No event loop runs between the click and these checks, so the state's change has to reach
    // the page within the click itself.
    EXPECT_EQ(page->grantButton()->text(), QStringLiteral("Requesting\u2026"));
    EXPECT_FALSE(page->grantButton()->isEnabled());
    EXPECT_TRUE(page->spinner()->isVisibleTo(page));
    state.setCalendarAccessMessage(QStringLiteral("Calendar access granted."));
    state.setCalendarAccessIsBusy(false);
    EXPECT_TRUE(page->grantButton()->isEnabled());
    EXPECT_FALSE(page->spinner()->isVisibleTo(page));
    EXPECT_TRUE(page->calendarMessage()->isVisibleTo(page));
    EXPECT_EQ(page->calendarMessage()->text(), QStringLiteral("Calendar access granted."));
}

TEST(Onboarding, NarrowScreenHintFollowsHiddenModules) {
    EXPECT_FALSE(onboarding::showsNarrowScreenHint({}));
    // Hiding just these four gives no hint, while gpu next to fan, or bat alone, does. The second
    // half of the test starts from the same four and adds gpu.
    EXPECT_FALSE(onboarding::showsNarrowScreenHint({ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO}));
    EXPECT_TRUE(onboarding::showsNarrowScreenHint({ModuleID::fan, ModuleID::gpu}));
    EXPECT_TRUE(onboarding::showsNarrowScreenHint({ModuleID::bat}));

    AppState state(false);
    state.setHidden({ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO});
    OnboardingView view(state, {}, 4);
    view.setStep(3);
    EXPECT_FALSE(view.allSetPage()->hint()->isVisibleTo(&view));
    // The page is already the current one when the set changes, so this checks that it follows the
    // state without being entered again.
    state.modifyHidden([](std::set<ModuleID>& hidden) { hidden.insert(ModuleID::gpu); });
    EXPECT_TRUE(view.allSetPage()->hint()->isVisibleTo(&view));
    // A module may be hidden for another reason than the room (no battery): the hint gives none.
    EXPECT_TRUE(view.allSetPage()->hint()->text().startsWith(QStringLiteral("Some items are hidden \u2014 ")));
    EXPECT_FALSE(view.allSetPage()->hint()->text().contains(QStringLiteral("fits")));
}

// The three ways to finish, as the owner sees them.
TEST(OnboardingFinish, OpenKestrevaneOnTheLastStepFinishes) {
    AppState state(false);
    OnboardingHarness harness(state);
    ASSERT_TRUE(harness.controller.showIfNeeded());
    OnboardingView* view = harness.controller.view();
    walkToLastStep(*view);
    // Walking through the steps must not tell the owner anything; only the last button does.
    EXPECT_TRUE(harness.calls.empty());
    view->forwardButton()->click();
    EXPECT_EQ(harness.calls, (std::vector<std::string>{"finish(false)"}));
    // Finishing this way must leave no settings tab requested, or Settings would later open on a
    // tab nobody asked for.
    EXPECT_EQ(state.requestedSettingsTab(), std::nullopt);
}

TEST(OnboardingFinish, OpenSettingsAsksForTheMenuBarTabThenFinishesThenOpensSettings) {
    AppState state(false);
    OnboardingHarness harness(state);
    ASSERT_TRUE(harness.controller.showIfNeeded());
    OnboardingView* view = harness.controller.view();
    walkToLastStep(*view);
    view->allSetPage()->openSettingsButton()->click();
    EXPECT_EQ(state.requestedSettingsTab(), QStringLiteral("menuBar"));
    // The owner hears of the finish first, with true to say that Settings is being opened, and
    // only then gets the request to open it. The exact list also rules out an extra "closed".
    EXPECT_EQ(harness.calls, (std::vector<std::string>{"finish(true)", "openSettings"}));
}

TEST(OnboardingFinish, ClosingTheWindowOnAnyStepTellsTheOwnerAndForgetsTheWindow) {
    AppState state(false);
    OnboardingHarness harness(state);
    ASSERT_TRUE(harness.controller.showIfNeeded());
    harness.controller.view()->setStep(1);
    harness.controller.window()->close();
    // Closing is reported as "closed" alone, without a finish, so the owner can tell the two
    // apart.
    EXPECT_EQ(harness.calls, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(harness.controller.window(), nullptr);
    // Not shown once done.
    state.modifyPrefs([](Prefs& prefs) { prefs.hasOnboarded = true; });
    // The harness only records calls, so the test sets hasOnboarded itself before asking again.
    // The refusal must also build no window.
    EXPECT_FALSE(harness.controller.showIfNeeded());
    EXPECT_EQ(harness.controller.window(), nullptr);
}
