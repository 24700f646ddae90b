// Onboarding: navigation, what the pages show, and the three ways it ends.
#include "shell/OnboardingController.h"

#include "core/AppState.h"
#include "core/Persistence.h"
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

// A controller with recorded hooks; delayed work waits until the test runs it.
struct Harness {
    explicit Harness(AppState& state)
        : controller(state, OnboardingHooks{
                                [this] { ++settingsOpened; },
                                [this] { ++dashboardOpened; },
                                [this](int delay) { visibilityChecks.push_back(delay); },
                                [this](int delay, std::function<void()> work) {
                                    delayed.emplace_back(delay, std::move(work));
                                },
                            }) {}

    void runDelayed() {
        auto work = std::move(delayed);
        for (auto& [delay, job] : work) {
            job();
        }
    }

    int settingsOpened = 0;
    int dashboardOpened = 0;
    std::vector<int> visibilityChecks;
    std::vector<std::pair<int, std::function<void()>>> delayed;
    OnboardingController controller;
};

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
    for (const Expect& e : {Expect{0, false, "Continue"}, Expect{1, true, "Continue"}, Expect{2, true, "Continue"},
                            Expect{3, true, "Open Kestrevane"}}) {
        SCOPED_TRACE(e.step);
        EXPECT_EQ(view.step(), e.step);
        EXPECT_EQ(view.backButton()->isVisibleTo(&view), e.back);
        EXPECT_EQ(view.forwardButton()->text(), QString::fromUtf8(e.forward));
        if (e.step < 3) {
            view.forwardButton()->click();
        }
    }
    view.backButton()->click();
    EXPECT_EQ(view.step(), 2);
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
    view.backButton()->click();
    view.forwardButton()->click();
    EXPECT_TRUE(page->claudeDetected());
    EXPECT_EQ(page->claudeDetail()->text(), QStringLiteral("Detected \u00b7 reading ~/.claude locally"));
    EXPECT_EQ(page->codexDetail()->text(), QStringLiteral("Detected \u00b7 reading ~/.codex locally"));
}

TEST(Onboarding, CalendarRequestFollowsTheState) {
    AppState state(false);
    int requests = 0;
    state.requestCalendarAccess = [&] {
        ++requests;
        state.setCalendarAccessIsBusy(true);
    };
    Harness harness(state);
    ASSERT_TRUE(harness.controller.showIfNeeded());
    OnboardingView* view = harness.controller.view();
    view->setStep(1);
    PermissionsPage* page = view->permissionsPage();
    EXPECT_EQ(page->grantButton()->text(), QStringLiteral("Grant"));
    EXPECT_FALSE(page->calendarMessage()->isVisibleTo(page));
    page->grantButton()->click();
    EXPECT_EQ(requests, 1);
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
    EXPECT_FALSE(onboarding::showsNarrowScreenHint({ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO}));
    EXPECT_TRUE(onboarding::showsNarrowScreenHint({ModuleID::fan, ModuleID::gpu}));
    EXPECT_TRUE(onboarding::showsNarrowScreenHint({ModuleID::bat}));

    AppState state(false);
    state.setHidden({ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO});
    OnboardingView view(state, {}, 4);
    view.setStep(3);
    EXPECT_FALSE(view.allSetPage()->hint()->isVisibleTo(&view));
    state.modifyHidden([](std::set<ModuleID>& hidden) { hidden.insert(ModuleID::gpu); });
    EXPECT_TRUE(view.allSetPage()->hint()->isVisibleTo(&view));
}

// The three ways to finish. Each one records hasOnboarded and writes the state file at once.
class OnboardingFinish : public ::testing::Test {
protected:
    void SetUp() override {
        persistence = std::make_shared<Persistence>(PersistencePaths{data.path()});
        state = std::make_unique<AppState>(true, persistence);
        harness = std::make_unique<Harness>(*state);
        ASSERT_TRUE(harness->controller.showIfNeeded());
        ASSERT_NE(harness->controller.window(), nullptr);
    }

    // What a new launch reads from the state file.
    bool savedAsOnboarded() {
        state->waitForWrites(5000);
        Persistence reader(PersistencePaths{data.path()});
        const auto snapshot = reader.load();
        return snapshot && snapshot->prefs.hasOnboarded;
    }

    QTemporaryDir data;
    std::shared_ptr<Persistence> persistence;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Harness> harness;
};

TEST_F(OnboardingFinish, OpenKestrevaneOnTheLastStepOpensTheDashboardLater) {
    OnboardingView* view = harness->controller.view();
    walkToLastStep(*view);
    view->forwardButton()->click();
    EXPECT_TRUE(state->prefs().hasOnboarded);
    EXPECT_FALSE(state->hasPendingSave());
    EXPECT_TRUE(savedAsOnboarded());
    EXPECT_EQ(harness->controller.window(), nullptr);
    EXPECT_EQ(harness->visibilityChecks.front(), 1500);
    ASSERT_EQ(harness->delayed.size(), 1u);
    EXPECT_EQ(harness->delayed.front().first, 350);
    EXPECT_EQ(harness->dashboardOpened, 0);
    harness->runDelayed();
    EXPECT_EQ(harness->dashboardOpened, 1);
    EXPECT_EQ(harness->settingsOpened, 0);
    EXPECT_FALSE(harness->controller.showIfNeeded());
}

TEST_F(OnboardingFinish, NoDashboardWhileTheStripIsHidden) {
    state->setStatusItemHidden(true);
    OnboardingView* view = harness->controller.view();
    walkToLastStep(*view);
    view->forwardButton()->click();
    harness->runDelayed();
    EXPECT_EQ(harness->dashboardOpened, 0);
    EXPECT_TRUE(state->prefs().hasOnboarded);
}

TEST_F(OnboardingFinish, OpenSettingsOnTheFinalPageOpensSettingsAtMenuBar) {
    OnboardingView* view = harness->controller.view();
    walkToLastStep(*view);
    view->allSetPage()->openSettingsButton()->click();
    EXPECT_EQ(state->requestedSettingsTab(), QStringLiteral("menuBar"));
    EXPECT_EQ(harness->settingsOpened, 1);
    EXPECT_TRUE(savedAsOnboarded());
    EXPECT_EQ(harness->controller.window(), nullptr);
    harness->runDelayed();
    EXPECT_EQ(harness->dashboardOpened, 0);
}

TEST_F(OnboardingFinish, ClosingTheWindowOnAnyStepMarksItDone) {
    harness->controller.view()->setStep(1);
    harness->controller.window()->close();
    EXPECT_TRUE(state->prefs().hasOnboarded);
    EXPECT_TRUE(savedAsOnboarded());
    EXPECT_EQ(harness->controller.window(), nullptr);
    EXPECT_EQ(harness->visibilityChecks, std::vector<int>{1500});
    harness->runDelayed();
    EXPECT_EQ(harness->dashboardOpened, 0);
    EXPECT_EQ(harness->settingsOpened, 0);
    EXPECT_FALSE(harness->controller.showIfNeeded());
}
