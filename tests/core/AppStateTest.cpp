// Application state: defaults, quiet equal writes, change signals, and the debounced saves.
#include "EventLoopWait.h"
#include "FakeClock.h"
#include "RecordingPersistence.h"
#include "core/AppState.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;
using testsupport::FakeClock;
using testsupport::RecordingPersistence;
using testsupport::SignalCounter;
using testsupport::spinFor;
using testsupport::spinUntil;

namespace {

// A state that saves through a recording persistence, its save delay on a clock the test moves.
class AppStateSaving : public ::testing::Test {
protected:
    // A failed assertion here stops the test body from running, so no test meets a null state.
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        persistence = std::make_shared<RecordingPersistence>(PersistencePaths{base.path()});
        state = std::make_unique<AppState>(true, persistence, clock);
    }

    // Moves the clock on, lets the state write what is due, and returns the writes so far.
    std::size_t writesAfter(double seconds) {
        // The clock must move before saveIfDue, which judges by it whether the delay is over.
        // Waiting for the writes then makes the count settled. The count is a running total, so an
        // unchanged number means that no further write happened.
        clock->advanceMonotonic(seconds);
        state->saveIfDue();
        EXPECT_TRUE(state->waitForWrites(5000));
        return persistence->count();
    }

    // Members are destroyed in reverse order, so the state goes first and the directory it saves
    // into goes last.
    QTemporaryDir base;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000);
    std::shared_ptr<RecordingPersistence> persistence;
    std::unique_ptr<AppState> state;
};

} // namespace

TEST(AppState, StartsWithTheDefaults) {
    AppState state(false);
    EXPECT_EQ(state.order(), defaultModuleOrder());
    EXPECT_EQ(state.order().size(), 16u);
    EXPECT_EQ(state.hidden(), (std::set<ModuleID>{ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO}));
    EXPECT_FALSE(state.active().has_value());
    EXPECT_EQ(state.appearance(), Appearance::system);
    EXPECT_EQ(state.systemAppearance(), Appearance::dark);
    EXPECT_EQ(state.skin(), Skin::native);
    EXPECT_EQ(state.accent(), AccentChoice::blue);
    EXPECT_EQ(state.helperStatus(), HelperStatus::builtIn());
    EXPECT_EQ(state.prefs(), Prefs{});
    EXPECT_TRUE(state.dashboardShortcutAvailable());
    EXPECT_TRUE(state.registerDashboardShortcut(DashboardShortcut::off));
    EXPECT_EQ(state.persistence(), nullptr);
}

TEST(AppState, EqualAssignmentsAreSilentAndChangesSignalOnlyTheirOwnReaders) {
    // This state has no persistence, so the test sees signals alone.
    AppState state(false);
    SignalCounter appearance(&state, &AppState::appearanceChanged);
    SignalCounter prefs(&state, &AppState::prefsChanged);
    SignalCounter active(&state, &AppState::activeChanged);
    SignalCounter focus(&state, &AppState::historyFocusChanged);

    state.setAppearance(Appearance::system);
    state.setPrefs(Prefs{});
    state.setActive(std::nullopt);
    // The three counters are summed, so a signal from any of the equal assignments breaks the
    // check.
    EXPECT_EQ(appearance.count() + prefs.count() + active.count(), 0);

    state.setAppearance(Appearance::light);
    // take() also resets the counter, which is why later checks expect 1 again and not a growing
    // total.
    EXPECT_EQ(appearance.take(), 1);
    EXPECT_EQ(prefs.count(), 0);
    Prefs changed;
    changed.menuBarSpacing = 3;
    state.setPrefs(changed);
    EXPECT_EQ(prefs.take(), 1);

    // In-place edits always signal, even when nothing changes.
    state.modifyPrefs([](Prefs& p) { p.panelSizes.reset(); });
    EXPECT_EQ(prefs.take(), 1);

    // A focus request with a new identity is a change even for the same module and moment.
    HistoryFocus request{QUuid::createUuid(), ModuleID::cpu, Date::fromSecondsSinceReference(10), HistoryMetric::cpu};
    state.setHistoryFocus(request);
    // The second assignment carries the same identity and is equal to the first, so the two calls
    // give one signal.
    state.setHistoryFocus(request);
    EXPECT_EQ(focus.take(), 1);
    request.requestID = QUuid::createUuid();
    state.setHistoryFocus(request);
    EXPECT_EQ(focus.take(), 1);
}

// Signal and save follow different rules: an equal value is not announced, yet it still schedules
// a save.
TEST_F(AppStateSaving, AnEqualAssignmentStillLeadsToOneWrite) {
    SignalCounter appearance(state.get(), &AppState::appearanceChanged);
    state->setAppearance(Appearance::system);
    EXPECT_EQ(appearance.count(), 0);
    EXPECT_TRUE(state->hasPendingSave());
    // The steps add up: 0.399 s is just short of the 0.4 s delay, and the further 0.001 s reaches
    // it.
    EXPECT_EQ(writesAfter(0.399), 0u);
    EXPECT_EQ(writesAfter(0.001), 1u);
    EXPECT_FALSE(state->hasPendingSave());
    EXPECT_EQ(writesAfter(5), 1u);
    EXPECT_TRUE(QFileInfo::exists(persistence->paths().currentFile()));
}

TEST_F(AppStateSaving, ABurstOfChangesGivesOneWriteAfterTheLast) {
    for (int i = 0; i < 10; ++i) {
        // Each change restarts the delay. Ten changes 0.3 s apart span 3 s without a write,
        // because no gap reaches 0.4 s.
        state->setHistoryPos(WindowOrigin{double(i), 0});
        EXPECT_EQ(writesAfter(0.3), 0u) << "change " << i;
    }
    // 0.3 s have already passed since the last change, so this makes 0.399 s and the next step 0.4
    // s.
    EXPECT_EQ(writesAfter(0.099), 0u);
    ASSERT_EQ(writesAfter(0.001), 1u);
    EXPECT_EQ(writesAfter(5), 1u);
    // The single write holds the last position; the nine before it were never saved.
    EXPECT_EQ(persistence->saved().front().historyPos, (WindowOrigin{9, 0}));
}

TEST_F(AppStateSaving, TheSaveTimerWritesOnceTheDelayHasPassed) {
    // The timer wakes the save; it writes only once the clock says the delay is over.
    state->setSkin(Skin::expressive);
    // This spins in real time, past the timer's delay, while the fake clock stands still. The save
    // must therefore stay pending and not be dropped by the early wake-up.
    spinFor(AppState::saveDelayMs + 200);
    EXPECT_EQ(persistence->count(), 0u);
    EXPECT_TRUE(state->hasPendingSave());
    clock->advanceMonotonic(0.4);
    // Nothing here calls saveIfDue, so the write has to come from the timer, which must have armed
    // itself again after waking too early.
    ASSERT_TRUE(spinUntil([&] { return persistence->count() == 1; }, 5000));
    EXPECT_FALSE(state->hasPendingSave());
}

TEST_F(AppStateSaving, SaveNowReplacesThePendingSave) {
    state->setSkin(Skin::expressive);
    state->saveNow();
    EXPECT_FALSE(state->hasPendingSave());
    // Advancing by zero only waits for the write that saveNow started; the later 5 s would reveal
    // a leftover delayed save.
    EXPECT_EQ(writesAfter(0), 1u);
    EXPECT_EQ(writesAfter(5), 1u);
    EXPECT_EQ(persistence->saved().front().skin, Skin::expressive);
}

TEST_F(AppStateSaving, WritesRunOneAtATimeInOrder) {
    // The slow write keeps the first save busy while the second is requested, which gives an
    // overlap the chance to show.
    persistence->delayMs = 150;
    state->setAccent(AccentChoice::green);
    state->saveNow();
    state->setAccent(AccentChoice::purple);
    state->saveNow();
    ASSERT_TRUE(state->waitForWrites(3000));
    auto saved = persistence->saved();
    ASSERT_EQ(saved.size(), 2u);
    // The accent is already purple while the first write may still be running, so green here means
    // each save keeps the state as it was when requested.
    EXPECT_EQ(saved[0].accent, AccentChoice::green);
    EXPECT_EQ(saved[1].accent, AccentChoice::purple);
    EXPECT_FALSE(persistence->overlapped());
    // A separate Persistence reads the same paths, which checks the file itself: the later save
    // must be the one left on disk.
    auto onDisk = Persistence(persistence->paths()).load();
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->accent, AccentChoice::purple);
}

TEST_F(AppStateSaving, UnsavedFieldsNeverWrite) {
    state->setActive(ModuleID::cpu);
    state->setAiTab(AITab::costs);
    state->setNotifications({VNotification{QUuid::createUuid(), ModuleID::cpu, QStringLiteral("t"),
                                           QStringLiteral("b"), Date{}, false}});
    state->modifyAlertLog([](std::vector<AlertLogEntry>& log) { log.clear(); });
    state->setSystemAppearance(Appearance::light);
    state->setStatusItemHidden(true);
    state->setRequestedSettingsTab(QStringLiteral("menuBar"));
    state->setClaudeAccessError(QStringLiteral("gone"));
    // One check after all the setters is enough, since a save scheduled by any of them would still
    // be pending: the clock has not moved.
    EXPECT_FALSE(state->hasPendingSave());
    EXPECT_EQ(writesAfter(5), 0u);
}

TEST_F(AppStateSaving, RemovingAMissingMapEntryInPlaceStillSignalsAndWrites) {
    SignalCounter prefs(state.get(), &AppState::prefsChanged);
    // modifyPrefs does not compare before and after, so erasing an absent key, or finding no map
    // at all, still counts as a change.
    state->modifyPrefs([](Prefs& p) {
        if (p.panelSizes) {
            p.panelSizes->erase(QStringLiteral("cpu"));
        }
    });
    EXPECT_EQ(prefs.count(), 1);
    EXPECT_EQ(writesAfter(0.4), 1u);
}

TEST_F(AppStateSaving, DestroyingTheStateCancelsItsPendingSave) {
    state->setSkin(Skin::expressive);
    clock->advanceMonotonic(1); // due, so a wake-up that outlived the state would write
    state.reset();
    // The spin outlasts the timer's real delay, so a timer left behind would fire here. The
    // fixture shares ownership of the persistence, which is why its count can still be read.
    spinFor(AppState::saveDelayMs + 200);
    EXPECT_EQ(persistence->count(), 0u);
}

TEST_F(AppStateSaving, FlushForTerminationWaitsForTheWriteWithinItsLimit) {
    persistence->delayMs = 200;
    state->setAppearance(Appearance::dark);
    // The clock has not moved, so the flush must write at once and not wait for the save delay.
    EXPECT_TRUE(state->flushForTermination(5000));
    ASSERT_EQ(persistence->count(), 1u);
    EXPECT_EQ(persistence->saved().front().appearance, Appearance::dark);

    persistence->delayMs = 800;
    QElapsedTimer elapsed;
    elapsed.start();
    // Nothing was changed since the first flush, so running into the limit also shows that a flush
    // writes without a pending change.
    EXPECT_FALSE(state->flushForTermination(100)); // gives up at its limit
    // The bound leaves slack above the 100 ms limit but stays below the 800 ms write, so waiting
    // for the whole write would fail.
    EXPECT_LT(elapsed.elapsed(), 600);
    // Lets the slow write finish before teardown removes the directory.
    EXPECT_TRUE(state->waitForWrites(3000));
}

TEST(AppState, WithoutPersistenceNothingIsEverWritten) {
    AppState state(false);
    state.setAppearance(Appearance::light);
    state.modifyPrefs([](Prefs& p) { p.hasOnboarded = true; });
    EXPECT_EQ(state.persistence(), nullptr);
    EXPECT_FALSE(state.hasPendingSave());
    // With nowhere to write, saveNow does nothing, and the flush below succeeds because there is
    // nothing to wait for.
    state.saveNow();
    EXPECT_FALSE(state.hasPendingSave());
    EXPECT_TRUE(state.flushForTermination(100));
}

TEST_F(AppStateSaving, AStateWithANonFiniteThresholdSavesAndReloads) {
    NotificationSettings settings;
    settings.enabled = true;
    settings.rules[QStringLiteral("cpu")] = NotificationRuleSettings{true, std::numeric_limits<double>::quiet_NaN(), 60};
    state->modifyPrefs([&](Prefs& p) { p.notificationSettings = settings; });
    ASSERT_TRUE(state->flushForTermination(5000));

    // A second state with a plain Persistence on the same directory stands for the next launch, so
    // the values below come from the file.
    AppState reloaded(true, std::make_shared<Persistence>(PersistencePaths{base.path()}));
    ASSERT_TRUE(reloaded.persistence()->restore(reloaded));
    ASSERT_TRUE(reloaded.prefs().notificationSettings.has_value());
    const NotificationSettings& back = *reloaded.prefs().notificationSettings;
    EXPECT_TRUE(back.enabled);
    // NaN never equals itself, so raw thresholds could not be compared. rule() gives the effective
    // settings, where the unusable threshold has become 90, both before saving and after loading.
    EXPECT_EQ(back.rule(NotificationKind::cpu), settings.rule(NotificationKind::cpu));
    EXPECT_DOUBLE_EQ(back.rule(NotificationKind::cpu).threshold, 90);
}
