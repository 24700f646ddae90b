// The delegate with fake samplers, services and timers: the start-up order, the places where the
// subsystems join it, the status item's clicks, the fit check and its notice,
// onboarding's end, alert-log entries, restarting a usage reader, and quitting.
#include "ai/LogFolderAccess.h"
#include "alerts/NotificationBanner.h"
#include "alerts/NotificationOverlayController.h"
#include "alerts/NotificationStackView.h"
#include "core/AlertLogEntry.h"
#include "core/AppState.h"
#include "core/BatterySnapshot.h"
#include "core/MetricStore.h"
#include "core/PendingWriter.h"
#include "core/Persistence.h"
#include "core/SampleCoordinator.h"
#include "core/Sampler.h"
#include "core/SamplerService.h"
#include "FakeDelayedCalls.h"
#include "history/BatteryHistoryStore.h"
#include "history/BatteryHistoryView.h"
#include "panels/PanelController.h"
#include "samplers/BatterySampler.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"
#include "shell/AppDelegate.h"
#include "shell/KestrevaneWindowController.h"
#include "shell/StandardSources.h"
#include "shell/StripWindow.h"
#include "shell/TerminationCoordinator.h"
#include "shell/VisibilityScheduler.h"
#include "strip/MenuBarStrip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <cmath>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>

#include <typeinfo>

using namespace kestrevane;

namespace {

// Runs a real AppDelegate on an Environment whose samplers, services, clock, delayed calls and
// exit are replaced, and checks the result through its state, its windows and a shared list of
// lines. DelegateHarness builds that environment around a temporary folder, seeds a state file
// there if asked, lets the test edit the environment and then constructs the delegate. A test
// launches it, moves fake time forward through the delayed calls and reads the outcome. The fakes
// append to one Log held by the harness, so the order of its lines is the order of calls across
// samplers and services.
struct Log {
    QStringList lines;
};

class FakeSampler : public Sampler {
public:
    FakeSampler(Log& log, QString name) : log_(log), name_(std::move(name)) {}
    // Claims no module, and sample() below leaves the store untouched, so a value a test puts into
    // the store itself survives the next tick.
    std::vector<ModuleID> modules() const override { return {}; }
    void sample(MetricStore&) override { log_.lines << QStringLiteral("sample ") + name_; }

private:
    Log& log_;
    QString name_;
};

// The context function is called in start(), not when the service is built, so the line describes
// the delegate as it is at that moment.
class FakeService : public SamplerService {
public:
    FakeService(Log& log, QString name, std::function<QString()> context = {})
        : log_(log), name_(std::move(name)), context_(std::move(context)) {}
    std::vector<ModuleID> modules() const override { return {}; }
    void start(MetricStore&, AppState&) override {
        // An empty std::function tests as false, so a service made without a context logs just
        // "start" and its name.
        log_.lines << QStringLiteral("start ") + name_ + (context_ ? context_() : QString());
    }
    void stop() override { log_.lines << QStringLiteral("stop ") + name_; }

private:
    // A reference into the harness: the log has to outlive the delegate that holds this service.
    Log& log_;
    QString name_;
    std::function<QString()> context_;
};

// A battery running down, from the first tick on.
class DrainingBattery : public Sampler {
public:
    explicit DrainingBattery(bool& sampled) : sampled_(sampled) {}
    std::vector<ModuleID> modules() const override { return {ModuleID::bat}; }
    void sample(MetricStore& store) override {
        BatterySnapshot battery;
        battery.present = true;
        battery.chargePct = 64;
        battery.isOnBatteryPower = true;
        battery.discharging = true;
        store.setBattery(battery);
        // Set after the store has the battery, so a true flag means the reading can already be
        // seen.
        sampled_ = true;
    }

private:
    bool& sampled_;
};

// Calls `then` as the window that `window` names is shown, before it is mapped.
class WhenShown : public QObject {
public:
    // The window is given as a function because it doesn't exist yet when the watcher is set up
    // before launch; it is looked up again at each show event of a widget.
    WhenShown(std::function<QWidget*()> window, std::function<void()> then)
        : window_(std::move(window)), then_(std::move(then)) {
        // A filter on the application sees an event before the receiving widget does, so no access
        // to the window is needed in advance.
        qApp->installEventFilter(this);
    }
    ~WhenShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // While window_() still returns null, no watched object can match it, so widgets shown
        // earlier are passed over.
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched == window_()) {
            then_();
        }
        // False lets the event go on to its widget; true would swallow it and change the launch
        // under test.
        return false;
    }

private:
    std::function<QWidget*()> window_;
    std::function<void()> then_;
};

// Writes a state file into `folder` with the given edits, as a previous run would have.
void seedState(const QString& folder, const std::function<void(AppState&)>& edit) {
    // This persistence is separate from the one the delegate gets: the seeded values reach it only
    // through the file in the folder.
    auto persistence = std::make_shared<Persistence>(PersistencePaths{folder});
    AppState state(true, persistence);
    edit(state);
    state.saveNow();
    // The write has to be finished before the caller builds a delegate on the same folder, or the
    // launch could find no state or an old one.
    ASSERT_TRUE(state.waitForWrites(5000));
}

// Member order matters: calls is initialised from clock, so clock comes first, and delegate comes
// last because it uses everything above it. The factories capture `this`, so the harness must stay
// where it was built; its unique_ptr member and its declared destructor leave it neither copyable
// nor movable.
struct DelegateHarness {
    explicit DelegateHarness(const std::function<void(AppState&)>& seed = {}, bool followDesktop = false,
                     const std::function<void(AppDelegate::Environment&)>& edit = {}) {
        // Without a seed the folder stays empty and the delegate starts as on a first run, with
        // hasOnboarded false.
        if (seed) {
            seedState(folder.path(), seed);
        }
        AppDelegate::Environment env;
        env.persistence = std::make_shared<Persistence>(PersistencePaths{folder.path()});
        env.clock = clock;
        env.calls = calls;
        env.registerFonts = false;
        // Only the reduced-motion test turns this on.
        env.followDesktopSettings = followDesktop;
        env.makeSamplers = [this] {
            std::vector<std::unique_ptr<Sampler>> samplers;
            samplers.push_back(std::make_unique<FakeSampler>(log, "cpu"));
            samplers.push_back(std::make_unique<FakeSampler>(log, "mem"));
            return samplers;
        };
        // Each service notes whether the strip and the restored state were there when it started.
        const auto context = [this] {
            // `delegate` is assigned only after the AppDelegate constructor has returned, so a
            // service's start() must not run inside that constructor: here it would dereference
            // null.
            return QStringLiteral(" (strip %1, onboarded %2)")
                .arg(delegate->statusItem() != nullptr ? "ready" : "missing",
                     delegate->appState().prefs().hasOnboarded ? "yes" : "no");
        };
        // `context` is captured by copy, since the factories are kept in the environment and may
        // run after this constructor's locals are gone.
        env.makeCalendarProvider = [this, context] { return std::make_unique<FakeService>(log, "calendar", context); };
        env.makeNowPlayingProvider = [this, context] {
            return std::make_unique<FakeService>(log, "now playing", context);
        };
        env.makeClaudeUsage = [this, context] { return std::make_unique<FakeService>(log, "claude", context); };
        env.makeCodexUsage = [this, context] { return std::make_unique<FakeService>(log, "codex", context); };
        // Records the code instead of ending the test process. A list rather than a single value
        // shows a second exit too.
        env.exit = [this](int code) { exitCodes.push_back(code); };
        // The edit comes after all the defaults, so a test can replace one of them, such as
        // makeSamplers, and keep the others.
        if (edit) {
            edit(env);
        }
        delegate = std::make_unique<AppDelegate>(std::move(env));
    }
    // The delegate goes first, while the log, clock and delayed calls it and its fakes refer to
    // are still there.
    ~DelegateHarness() { delegate.reset(); }

    AppState& state() { return delegate->appState(); }
    // The whole screen, including any part the desktop reserves; the placement test uses the
    // available area instead.
    QRectF screen() const { return QRectF(QGuiApplication::primaryScreen()->geometry()); }
    QString stateFile() const { return PersistencePaths{folder.path()}.currentFile(); }

    QTemporaryDir folder;
    Log log;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    std::shared_ptr<shelltest::FakeDelayedCalls> calls = std::make_shared<shelltest::FakeDelayedCalls>(clock);
    std::vector<int> exitCodes;
    std::unique_ptr<AppDelegate> delegate;
};

// Has the signature of a seed, so tests pass it to the harness as it is or call it inside a larger
// seed.
void onboarded(AppState& state) { state.modifyPrefs([](Prefs& prefs) { prefs.hasOnboarded = true; }); }

}  // namespace

TEST(AppDelegateStartup, ServicesStartInOrderAfterTheStripAndRestoreThenTheFirstTickRuns) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // The whole list is compared, so a fake service started twice, a second tick, or a sample
    // taken before the last service had started would fail here.
    EXPECT_EQ(h.log.lines, (QStringList{"start calendar (strip ready, onboarded yes)",
                                        "start now playing (strip ready, onboarded yes)",
                                        "start claude (strip ready, onboarded yes)",
                                        "start codex (strip ready, onboarded yes)", "sample cpu", "sample mem"}));
    ASSERT_NE(h.delegate->statusItem(), nullptr);
    EXPECT_TRUE(h.delegate->statusItem()->window()->isVisible());
    EXPECT_TRUE(h.delegate->coordinator()->isRunning());
    // The first fit check is waiting 2.5 s out (a width application may have asked for 1 s later).
    EXPECT_TRUE(h.delegate->visibility()->hasPendingCheck());
    h.delegate->applicationDidFinishLaunching();  // once only
    EXPECT_EQ(h.log.lines.count("start claude (strip ready, onboarded yes)"), 1);
}

TEST(AppDelegateStartup, TheStripWindowIsShownOnceWithItsFirstFrameReady) {
    // The window is shown (mapped) with the frame it shows first: the strip in it, the first
    // tick's readings applied to it, and the window at the width they give the strip. A battery
    // running down takes its chart's room, which its item has no reading for before that tick.
    bool sampled = false;
    DelegateHarness h(
        [](AppState& state) {
            onboarded(state);
            // Hiding the full order and then taking the battery out of the set leaves it as the
            // only visible module, so the strip's width depends on that one item.
            std::set<ModuleID> hidden(state.order().begin(), state.order().end());
            hidden.erase(ModuleID::bat);
            state.setHidden(hidden);
        },
        false,
        [&sampled](AppDelegate::Environment& env) {
            env.makeSamplers = [&sampled] {
                std::vector<std::unique_ptr<Sampler>> samplers;
                samplers.push_back(std::make_unique<DrainingBattery>(sampled));
                return samplers;
            };
        });
    // The values are copied during the show event, because by the time launching returns they may
    // have changed. Each show overwrites them, so `times` being 1 is what makes them the values of
    // the first frame.
    struct Shown {
        int times = 0;
        bool sampled = false;
        bool stripInside = false;
        int width = 0;
    } shown;
    // Has to exist before launch, which is when the window is shown. Being declared after the
    // harness, it is removed before the delegate is destroyed.
    WhenShown watch([&h] { return h.delegate->statusItem() ? h.delegate->statusItem()->window() : nullptr; },
                    [&] {
                        ++shown.times;
                        shown.sampled = sampled;
                        shown.stripInside = h.delegate->strip() != nullptr &&
                                            h.delegate->strip()->window() == h.delegate->statusItem()->window();
                        shown.width = h.delegate->statusItem()->window()->width();
                    });
    h.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(shown.times, 1);
    EXPECT_TRUE(shown.sampled);
    EXPECT_TRUE(shown.stripInside);
    // The expected width comes from the same display modes and clock settings the delegate's state
    // holds, so the test doesn't depend on a fixed number of pixels.
    const qreal drainingWidth = MenuBarStrip::estimatedWidth({ModuleID::bat}, h.state().menuBarDisplayModes(), false,
                                                             h.state().clockSettings(), true, std::nullopt);
    // Window widths are whole pixels and the estimate is rounded up so nothing is cut off: 61.2
    // would need a window of 62.
    EXPECT_EQ(shown.width, std::ceil(drainingWidth));
    EXPECT_TRUE(h.delegate->strip()->isVisible());
    EXPECT_FALSE(h.delegate->statusItem()->window()->accessibleName().isEmpty());
}

TEST(AppDelegateStartup, StandardSamplersRunInTheTickOrder) {
    const auto samplers = standardSamplers();
    // Pointers are stored because std::type_info can't be copied.
    const std::vector<const std::type_info*> expected = {
        &typeid(CPUSampler),     &typeid(MemorySampler), &typeid(DiskSampler), &typeid(NetworkSampler),
        &typeid(BatterySampler), &typeid(SensorsSampler), &typeid(GPUSampler), &typeid(PeripheralBatterySampler)};
    // Stops the test on a different count, since the loop indexes both lists by the expected size.
    ASSERT_EQ(samplers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // typeid on the dereferenced pointer gives the object's dynamic type, as Sampler is
        // polymorphic; on the pointer itself it would give the same type for each entry.
        EXPECT_EQ(typeid(*samplers[i]), *expected[i]) << i;
    }
}

TEST(AppDelegateStartup, AFirstRunWithoutStateFitsTheStripToTheScreens) {
    // No seed, so the modules shown are whatever the launch chooses by itself, and that choice has
    // to fit the primary screen.
    DelegateHarness h;
    h.delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(h.state().prefs().hasOnboarded);
    EXPECT_LE(h.delegate->statusItem()->buttonWindowFrame()->width(), h.screen().width());
}

TEST(AppDelegateStatusItem, StripWindowTakesTheStripWidthAtTheTopRight) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // The frame is read only after the delayed calls have had a turn, because the strip's width
    // may be applied in one of them.
    h.calls->runTurn();
    const auto frame = h.delegate->statusItem()->buttonWindowFrame();
    ASSERT_TRUE(frame.has_value());
    // The window is never narrower than 30 and is rounded up to a whole pixel: a natural width of
    // 412.3 gives 413, and one of 12 gives 30.
    EXPECT_EQ(frame->width(), std::ceil(std::max<qreal>(30, h.delegate->strip()->naturalWidth())));
    // At the top right; a strip wider than the screen keeps its left end (the app item) on it.
    const QRectF area(QGuiApplication::primaryScreen()->availableGeometry());
    // With an available area from 0 to 1920, a frame 400 wide starts at 1520, while one 2000 wide
    // starts at 0 and runs off the right edge. QRectF's right() is left plus width, without the
    // off-by-one of QRect.
    EXPECT_EQ(frame->left(), frame->width() > area.width() ? area.left() : area.right() - frame->width());
    EXPECT_EQ(frame->top(), area.top());
}

TEST(AppDelegateStatusItem, PressingTheItemTogglesTheFirstItemsPanel) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // The test needs at least two visible modules. With one, `first` and `other` would be the same
    // and the first press would close the panel instead of switching it.
    const ModuleID first = h.state().visibleModules().front();
    const ModuleID other = h.state().visibleModules().back();
    h.state().setActive(other);
    h.delegate->statusItemPressed();  // another module's panel is open: open the first's
    EXPECT_EQ(h.state().active(), first);
    // The first item's own panel is open now, so this press closes it.
    h.delegate->statusItemPressed();
    EXPECT_FALSE(h.state().active().has_value());

    std::set<ModuleID> all(h.state().order().begin(), h.state().order().end());
    // No panel is open at this point, so the next press has to open one even though no module is
    // left to choose.
    h.state().setHidden(all);
    h.delegate->statusItemPressed();  // nothing visible: the app item's panel
    EXPECT_EQ(h.state().active(), ModuleID::app);

    // The app item's panel is still open: the first toggle replaces it with the dashboard, and the
    // second closes the dashboard.
    h.delegate->toggleDashboard();
    EXPECT_EQ(h.state().active(), ModuleID::dash);
    h.delegate->toggleDashboard();
    EXPECT_FALSE(h.state().active().has_value());
}

TEST(AppDelegateVisibility, AStripWiderThanTheScreenShowsTheNoticeOncePerLaunch) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    StripWindow& item = *h.delegate->statusItem();
    // 200 wider than the primary screen, so the strip can't fit whatever the size of the machine's
    // screen.
    item.setLength(h.screen().width() + 200);
    // Reaches the first fit check that launching scheduled; the later checks in this test are
    // called directly.
    h.calls->advance(2.5);
    EXPECT_TRUE(h.state().statusItemHidden());
    ASSERT_NE(h.delegate->menuBarNoticeWindow(), nullptr);
    EXPECT_TRUE(h.delegate->menuBarNoticeWindow()->isVisible());
    // Closing only hides the notice. The delegate keeps the window, which is why its visibility
    // can still be asked for at the end.
    h.delegate->menuBarNoticeWindow()->close();

    item.setLength(100);  // fits again
    h.delegate->checkStatusItemVisibility();
    EXPECT_FALSE(h.state().statusItemHidden());
    item.setLength(h.screen().width() + 200);  // and is cut off again: no second notice
    // The hidden flag follows the result of each check, in both directions, while the notice is
    // held back after its first showing.
    h.delegate->checkStatusItemVisibility();
    EXPECT_TRUE(h.state().statusItemHidden());
    EXPECT_FALSE(h.delegate->menuBarNoticeWindow()->isVisible());
}

TEST(AppDelegateVisibility, NoNoticeBeforeOnboardingThenOneAfterIt) {
    DelegateHarness h;
    h.delegate->applicationDidFinishLaunching();
    h.delegate->statusItem()->setLength(h.screen().width() + 200);
    // The check still records that the strip is hidden; before onboarding is finished it only
    // holds the notice back.
    h.delegate->checkStatusItemVisibility();
    EXPECT_TRUE(h.state().statusItemHidden());
    EXPECT_EQ(h.delegate->menuBarNoticeWindow(), nullptr);

    // True means settings were opened, so no dashboard is due to open here.
    h.delegate->finishOnboarding(true);
    // The check after onboarding comes 1.5 s after finishing, so 1.49 s is still too early. The
    // first fit check, 2.5 s after launch, isn't reached either, so the notice can't come from
    // that one.
    h.calls->advance(1.49);
    EXPECT_EQ(h.delegate->menuBarNoticeWindow(), nullptr);
    h.calls->advance(0.01);
    ASSERT_NE(h.delegate->menuBarNoticeWindow(), nullptr);
    EXPECT_TRUE(h.delegate->warnedHiddenThisLaunch());
}

TEST(AppDelegateVisibility, AHiddenStripWindowCountsAsHiddenWithoutANotice) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // The strip's length isn't changed, so it is the hidden window alone that makes the check
    // report it as hidden.
    h.delegate->statusItem()->window()->hide();
    h.delegate->checkStatusItemVisibility();
    EXPECT_TRUE(h.state().statusItemHidden());
    EXPECT_EQ(h.delegate->menuBarNoticeWindow(), nullptr);
}

TEST(AppDelegateVisibility, NoticeSettingsButtonAsksForTheMenuBarTab) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // Shown directly, without a strip that is too wide, so that there is a notice for the settings
    // button to dismiss.
    h.delegate->showMenuBarNotice();
    // Both effects are checked: the notice goes away, and the state carries the requested tab for
    // the settings window to read.
    h.delegate->openSettingsAtMenuBar();
    EXPECT_FALSE(h.delegate->menuBarNoticeWindow()->isVisible());
    EXPECT_EQ(h.state().requestedSettingsTab(), QStringLiteral("menuBar"));
}

TEST(AppDelegateOnboarding, FinishingSavesAtOnceAndOpensTheDashboardUnlessSettingsOpens) {
    for (const bool openedSettings : {false, true}) {
        // A new harness for each case, with its own empty folder, so the second case doesn't start
        // out onboarded.
        DelegateHarness h;
        h.delegate->applicationDidFinishLaunching();
        h.calls->advance(3);  // past the first fit check
        h.delegate->finishOnboarding(openedSettings);
        EXPECT_TRUE(h.state().prefs().hasOnboarded);
        // Fake time hasn't moved since finishing, so a save that waited for a delayed call
        // wouldn't be in the file yet.
        ASSERT_TRUE(h.state().waitForWrites(5000));
        QFile file(h.stateFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compares raw text, so it relies on the state being written as compact JSON with no space
        // after the colon.
        EXPECT_TRUE(file.readAll().contains("\"hasOnboarded\":true"));
        // The dashboard is due 0.35 s after finishing: nothing is open at 0.34 s, and 0.01 s later
        // it is open unless settings was.
        h.calls->advance(0.34);
        EXPECT_FALSE(h.state().active().has_value());
        h.calls->advance(0.01);
        EXPECT_EQ(h.state().active().has_value(), !openedSettings) << openedSettings;
    }
}

TEST(AppDelegateOnboarding, ClosingTheWindowCountsAsFinishing) {
    DelegateHarness h;
    h.delegate->applicationDidFinishLaunching();
    // Nothing else marks onboarding as finished here; closing the window has to do it.
    h.delegate->onboardingWindowClosed();
    EXPECT_TRUE(h.state().prefs().hasOnboarded);
    EXPECT_TRUE(h.delegate->visibility()->hasPendingCheck());
}

TEST(AppDelegateCallbacks, AlertEntriesOpenHistoryOrTheCostsTab) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // Opens a panel first, so the test can see that going to the history closes it.
    h.state().setActive(ModuleID::cpu);
    // An entry with a history metric sets the focus to its module and metric, here memory
    // pressure, rather than opening that module's panel.
    AlertLogEntry withHistory;
    withHistory.module = ModuleID::mem;
    withHistory.date = Date::fromSecondsSinceReference(1000);
    withHistory.historyMetric = HistoryMetric::memPressure;
    h.state().openAlertHistory(withHistory);
    ASSERT_TRUE(h.state().historyFocus().has_value());
    EXPECT_EQ(h.state().historyFocus()->module, ModuleID::mem);
    EXPECT_EQ(h.state().historyFocus()->metric, HistoryMetric::memPressure);
    EXPECT_FALSE(h.state().active().has_value());

    // Has no history metric but is marked as opening costs, so it selects the costs tab and opens
    // the panel of the entry's own module.
    AlertLogEntry costs;
    costs.module = ModuleID::cx;
    costs.opensCosts = true;
    h.state().openAlertHistory(costs);
    EXPECT_EQ(h.state().aiTab(), AITab::costs);
    EXPECT_EQ(h.state().active(), ModuleID::cx);
}

TEST(AppDelegateCallbacks, RestartingAUsageReaderStopsAndStartsOnlyThatOne) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // Drops the lines from launch, so what follows comes from the two restarts alone.
    h.log.lines.clear();
    h.delegate->restartUsageReader(ExternalResourceKind::codexFolder);
    h.delegate->restartUsageReader(ExternalResourceKind::claudeFolder);
    // Each reader is stopped before it is started again, and neither restart leaves a line from
    // the other reader, the calendar or the now playing service.
    EXPECT_EQ(h.log.lines, (QStringList{"stop codex", "start codex (strip ready, onboarded yes)", "stop claude",
                                        "start claude (strip ready, onboarded yes)"}));
}

TEST(AppDelegateTermination, QuitStopsSamplingSavesAndExitsWithZeroOnce) {
    DelegateHarness h(onboarded);
    h.delegate->applicationDidFinishLaunching();
    // A change made just before quitting, with no fake time passing in between, so the save made
    // on quitting has to carry it to the file.
    h.state().modifyPrefs([](Prefs& prefs) { prefs.compactMenuBar = true; });
    EXPECT_TRUE(h.delegate->terminate());
    // The first call begins quitting and returns true; a further call while that is under way
    // returns false and must not lead to a second exit.
    EXPECT_FALSE(h.delegate->terminate());
    EXPECT_TRUE(h.log.lines.contains("stop claude"));
    EXPECT_FALSE(h.delegate->coordinator()->isRunning());
    // The state write runs on its own thread: the poll sees it finish.
    for (int i = 0; i < 250 && h.exitCodes.empty(); ++i) {
        h.state().waitForWrites(20);
        h.calls->advance(TerminationCoordinator::pollSeconds);
    }
    // Exactly one exit, with code 0, although terminate() was called twice.
    EXPECT_EQ(h.exitCodes, std::vector<int>{0});
    EXPECT_FALSE(h.delegate->abandonedWrites());
    QFile file(h.stateFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"compactMenuBar\":true"));
}

TEST(AppDelegateStartup, PanelsFollowTheDesktopsReduceMotion) {
    for (const bool reduce : {true, false}) {
        // Declared before the harness so that the variable is set while the delegate is built and
        // launched, and outlives it.
        testsupport::ScopedEnv motion("KESTREVANE_REDUCE_MOTION", reduce ? QStringLiteral("1") : QStringLiteral("0"));
        DelegateHarness h(onboarded, true);
        h.delegate->applicationDidFinishLaunching();
        ASSERT_NE(h.delegate->panelController(), nullptr);
        EXPECT_EQ(h.delegate->panelController()->reducesMotion(), reduce);
    }
}

namespace {

// A store that joins the termination: its final save is started, then waited for.
class JoinedWriter : public PendingWriter {
public:
    explicit JoinedWriter(QStringList& log) : log_(log) {}
    void startFinalSave() override {
        log_ << QStringLiteral("final save");
        started_ = true;
    }
    // Finished as soon as the final save has been started, and not before. A quit that forgot to
    // start it would find this writer still pending; waitFor() gives the same answer without
    // waiting.
    bool isFinished() const override { return started_; }
    bool waitFor(int) override { return started_; }

private:
    QStringList& log_;
    bool started_ = false;
};

}  // namespace

TEST(AppDelegateJoining, InstallersJoinAfterThePanelsBeforeSamplingWithTheirPostTickWork) {
    // The log lives in the harness, which doesn't exist yet when the installer is written. The
    // pointer is filled in after construction, which is early enough because installers run at
    // launch.
    QStringList* lines = nullptr;
    const auto install = [&lines](AppDelegate& app) {
        *lines << QStringLiteral("install (panels %1, services %2, running %3)")
                      .arg(app.panelController() != nullptr ? "ready" : "missing",
                           app.calendarProvider() != nullptr && app.nowPlayingProvider() != nullptr ? "ready"
                                                                                                   : "missing",
                           app.coordinator()->isRunning() ? "yes" : "no");
        // Captures the test's pointer by reference. It is declared before the harness, so it is
        // still there for as long as the coordinator can tick.
        app.coordinator()->addPostTick([&lines](MetricStore&) { *lines << QStringLiteral("post tick"); });
    };
    DelegateHarness h(onboarded, false, [&install](AppDelegate::Environment& env) { env.installers = {install}; });
    lines = &h.log.lines;
    h.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(h.log.lines.mid(0, 1), QStringList{"install (panels ready, services ready, running no)"});
    EXPECT_EQ(h.log.lines.mid(5), (QStringList{"sample cpu", "sample mem", "post tick"}));
}

TEST(AppDelegateJoining, WindowBodiesComeFromTheirFactoriesWhenFirstShown) {
    int built = 0;
    DelegateHarness h(onboarded, false, [&built](AppDelegate::Environment& env) {
        env.makeSettingsBody = [&built](AppDelegate& app) -> QWidget* {
            ++built;
            auto* body = new QWidget;
            // The name records whether the restored state was there when the body was built; with
            // the other name the search below would find nothing.
            body->setObjectName(app.appState().prefs().hasOnboarded ? "settings body" : "wrong state");
            return body;
        };
        env.makeHistoryBody = [](AppDelegate&) -> QWidget* { return nullptr; };  // an empty body
    });
    h.delegate->applicationDidFinishLaunching();
    // Launching alone must not build the body.
    EXPECT_EQ(built, 0);
    h.delegate->openSettings();
    h.delegate->openSettings();
    // The second opening reuses the window and the body made by the first.
    EXPECT_EQ(built, 1);
    ASSERT_NE(h.delegate->settingsWindow()->window(), nullptr);
    // findChild searches the window's descendants, so a match means the body was really placed
    // inside it.
    EXPECT_NE(h.delegate->settingsWindow()->window()->findChild<QWidget*>("settings body"), nullptr);
    h.delegate->openHistory();
    // A factory that returns null still gives a history window, just without a body.
    EXPECT_NE(h.delegate->historyWindow()->window(), nullptr);
}

TEST(AppDelegateJoining, JoinedWritersFinishBeforeQuittingAndTheTestAlertGoesToItsSender) {
    QStringList* lines = nullptr;
    DelegateHarness h(onboarded, false, [&lines](AppDelegate::Environment& env) {
        env.installers = {[&lines](AppDelegate& app) {
            // Runs at launch, after `lines` has been set, so dereferencing it here is valid.
            app.addTerminationWriter(std::make_shared<JoinedWriter>(*lines));
            app.setTestAlertSender([&lines] { *lines << QStringLiteral("test alert"); });
        }};
    });
    lines = &h.log.lines;
    // Installers run at launch, so no sender is set yet and the call must do nothing rather than
    // fail.
    h.delegate->sendTestAlert();  // nothing has joined yet
    EXPECT_TRUE(h.log.lines.isEmpty());
    h.delegate->applicationDidFinishLaunching();
    h.delegate->sendTestAlert();
    EXPECT_EQ(h.log.lines.count("test alert"), 1);
    EXPECT_TRUE(h.delegate->terminate());
    for (int i = 0; i < 250 && h.exitCodes.empty(); ++i) {
        h.state().waitForWrites(20);
        h.calls->advance(TerminationCoordinator::pollSeconds);
    }
    EXPECT_EQ(h.exitCodes, std::vector<int>{0});
    // The joined writer is asked to save once, and with nothing abandoned the exit came after it
    // had finished.
    EXPECT_EQ(h.log.lines.count("final save"), 1);
    EXPECT_FALSE(h.delegate->abandonedWrites());
}

// The battery history end to end: the standard installer puts the store into the state, the
// ticks track an unplugged period from the battery sampler's sysfs readings, the battery panel's
// history shows it, and quitting closes it and writes battery-history.json before the exit.
TEST(AppDelegateJoining, BatteryHistoryTracksSavesAndShowsAnUnpluggedPeriod) {
    QTemporaryDir machine;
    // The fixture is copied because the test rewrites the battery's files. The copied sys folder
    // lands inside the temporary one, and the sampler is pointed at it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                                {QStringLiteral("-a"), testsupport::fixturePath(QStringLiteral("machines/laptop/sys")),
                                 machine.path()}),
              0);
    const QString batteryFolder = machine.filePath(QStringLiteral("sys/class/power_supply/BAT0/"));
    const auto setCharge = [&](double percent) {
        // energy_now is scaled from 51300000: 80 gives 41040000 and 79.99 gives 41034870. capacity
        // is rounded to a whole percent and stays at 80 for both, so the steps of 0.01 show only
        // in the energy.
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("energy_now"), QString::number(qRound64(51300000 * percent / 100))},
              std::pair{QStringLiteral("capacity"), QString::number(qRound(percent))}}) {
            QSaveFile file(batteryFolder + name);  // a read never sees half a file
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(value.toUtf8() + '\n');
            ASSERT_TRUE(file.commit());
        }
    };
    // The charge has to be in place before launch, because the first tick already reads these
    // files.
    setCharge(80);
    // Only borrowed: the sampler is handed over to the delegate, and this pointer is valid while
    // the harness lives.
    BatterySampler* sampler = nullptr;
    DelegateHarness h(onboarded, false, [&](AppDelegate::Environment& env) {
        env.makeSamplers = [&] {
            auto battery = std::make_unique<BatterySampler>(machine.filePath(QStringLiteral("sys")));
            sampler = battery.get();
            std::vector<std::unique_ptr<Sampler>> samplers;
            samplers.push_back(std::move(battery));
            return samplers;
        };
        env.installers = {installBatteryHistory};
    });
    // Set before launch so that the first tick and the seconds counted below share one time base.
    h.clock->setWall(800000000);
    h.delegate->applicationDidFinishLaunching();
    // Finding the store through the state shows that the installer put it there; the test doesn't
    // create one itself.
    BatteryHistoryStore* history = BatteryHistoryStore::of(h.state());
    ASSERT_NE(history, nullptr);
    ASSERT_NE(sampler, nullptr);
    h.delegate->coordinator()->stop();  // the test ticks by hand, on its own clock

    // 90 s on battery, a tick a second, 0.01 point a second; each tick's read is published
    // before the next tick records it.
    for (int second = 1; second <= 90; ++second) {
        const double charge = 80 - second * 0.01;
        setCharge(charge);
        h.clock->setWall(800000000 + second);
        h.delegate->coordinator()->tick();
        // Waits until the charge just written is in the store. The tolerance of 0.005 is half of
        // one step, so the previous second's value, 0.01 away, can't be mistaken for the new one.
        for (int i = 0; i < 500 && std::abs(h.delegate->store().battery().chargePct - charge) > 0.005; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // A read that has ended without bringing the new charge is followed by another one.
            // While a read is still running the loop only processes events, so its result can be
            // delivered.
            if (!sampler->readInFlight()) {
                sampler->sample(h.delegate->store());
            }
        }
        // Lets the history's file work finish and its queued results arrive before the next
        // second, so loading is over by the time the tracker is checked.
        history->waitForWrites(1000);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(history->tracker().current);
    // 90 seconds are played; asking for 80 leaves room for ticks at the start that don't count as
    // observed time.
    EXPECT_GE(history->tracker().current->activeSeconds, 80);
    EXPECT_FALSE(history->isLoading());

    // The history view is hosted by the battery panel, so the panel is shown before the view is
    // searched for.
    h.delegate->panelController()->show(ModuleID::bat);
    BatteryHistoryView* view = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = top->findChild<BatteryHistoryView*>()) {
            view = found;
        }
    }
    ASSERT_NE(view, nullptr) << "the battery panel's disclosure hosts the history";
    // Brings the content up to date with the tracker before it is read, rather than relying on a
    // timer.
    view->refresh();
    ASSERT_TRUE(view->content().currentHeadline);
    EXPECT_TRUE(view->content().currentHeadline->endsWith(QStringLiteral(" min observed")))
        << view->content().currentHeadline->toStdString();
    h.delegate->panelController()->close();

    EXPECT_TRUE(h.delegate->terminate());
    // Two writers are at work here, the state and the history, so each round gives real time to
    // both before the next poll.
    for (int i = 0; i < 250 && h.exitCodes.empty(); ++i) {
        h.state().waitForWrites(20);
        history->waitForWrites(20);
        h.calls->advance(TerminationCoordinator::pollSeconds);
    }
    EXPECT_EQ(h.exitCodes, std::vector<int>{0});
    EXPECT_FALSE(h.delegate->abandonedWrites());
    QFile file(PersistencePaths{h.folder.path()}.currentFolder() + QStringLiteral("/battery-history.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written before the exit";
    const std::optional<BatteryHistoryArchive> saved = BatteryHistoryArchive::decode(file.readAll());
    ASSERT_TRUE(saved);
    // The period was still open when quitting began, so a saved session shows that quitting closed
    // it.
    ASSERT_EQ(saved->sessions.size(), 1U);
    EXPECT_GE(saved->sessions[0].activeSeconds, 80);
    // The charge only falls during the period, so the points used equal the difference between its
    // start and its end.
    EXPECT_NEAR(saved->sessions[0].startCharge - saved->sessions[0].endCharge, saved->sessions[0].chargeUsed, 1e-9);
    // 90 steps of 0.01 make about 0.9 points; the lower limit leaves room for the first ticks.
    EXPECT_GT(saved->sessions[0].chargeUsed, 0.5);
    ASSERT_EQ(saved->health.size(), 1U) << "one health point for the day";
    // The test never writes a cycle count, so this number comes with the copied laptop files.
    EXPECT_EQ(saved->health[0].cycles, 143);
}

TEST(AppDelegateJoining, AlertsRaiseTheTestAlertAndRuleAlertsWhoseCardsOpenTheirPanel) {
    const auto seed = [](AppState& state) {
        onboarded(state);
        state.modifyPrefs([](Prefs& prefs) {
            NotificationSettings settings;
            settings.enabled = true;
            settings.rules[QStringLiteral("cpu")] = {true, 5, 0};
            prefs.notificationSettings = settings;
        });
    };
    DelegateHarness h(seed, false, [](AppDelegate::Environment& env) { env.installers = {installAlerts}; });
    h.delegate->applicationDidFinishLaunching();
    // Looks the window up afresh on each call, because it doesn't exist until the first alert. The
    // cast on the last return gives both returns the same type, which the lambda's deduced return
    // type needs.
    const auto overlay = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowRole() == QStringLiteral("alerts")) {
                return window;
            }
        }
        return static_cast<QWidget*>(nullptr);
    };
    EXPECT_EQ(overlay(), nullptr) << "no window before the first alert";

    h.delegate->sendTestAlert();
    ASSERT_EQ(h.state().notifications().size(), 1u);
    EXPECT_EQ(h.state().notifications().front().title, QStringLiteral("Test alert"));
    EXPECT_EQ(h.state().notifications().front().body,
              QStringLiteral("This is how Kestrevane alerts look. Click one to jump to its panel."));
    EXPECT_EQ(h.state().alertLog().front().historyMetric, HistoryMetric::cpu);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(overlay()->isVisible());
    // After 7.5 s the alert has left the state and its window is hidden. The window itself stays,
    // since overlay() still finds it.
    h.calls->advance(7.5);
    EXPECT_TRUE(h.state().notifications().empty());
    EXPECT_FALSE(overlay()->isVisible());

    CPUSnapshot cpu;
    cpu.usageAvailable = true;
    cpu.total = 50;
    // Put straight into the store: the fake samplers don't write to it, so the alert rule sees
    // this 50 during the tick.
    h.delegate->store().setCpu(cpu);
    h.delegate->coordinator()->tick();
    // One tick is enough to raise the alert, and the earlier test alert is already gone, so this
    // is the only one.
    ASSERT_EQ(h.state().notifications().size(), 1u);
    EXPECT_EQ(h.state().notifications().front().title, QStringLiteral("CPU activity: 50%"));
    auto* controller = h.delegate->findChild<NotificationOverlayController*>();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->stack()->banners().size(), 1u);
    // A click does two things: it removes the alert and opens the panel of the module it belongs
    // to.
    controller->stack()->banners().front()->click();
    EXPECT_TRUE(h.state().notifications().empty());
    EXPECT_EQ(h.state().active(), std::optional<ModuleID>(ModuleID::cpu));
}

// Another program held the dashboard shortcut at start: it is tried again once a minute while it
// is unavailable, and when the application is reopened; never while it works.
TEST(AppDelegateShortcut, AShortcutHeldElsewhereIsTriedAgain) {
    DelegateHarness h;
    h.delegate->applicationDidFinishLaunching();
    int attempts = 0;
    bool free = false;
    // Replaced after launch, so the attempt made at launch doesn't reach this counter. `free` is
    // captured by reference, so the test can release the shortcut later.
    h.state().registerDashboardShortcut = [&](DashboardShortcut) {
        ++attempts;
        return free;
    };
    h.state().refreshDashboardShortcut();
    ASSERT_FALSE(h.state().dashboardShortcutAvailable());
    // The refresh above has called the function too; clearing the count leaves only the retries.
    attempts = 0;
    // No fake time has passed since the failed attempt, so 59 s is just short of the minute and
    // the next second brings the retry.
    h.calls->advance(59);
    EXPECT_EQ(attempts, 0);
    h.calls->advance(1);
    EXPECT_EQ(attempts, 1);
    h.calls->advance(60);
    EXPECT_EQ(attempts, 2);
    // Reopening tries at once, without waiting for the next minute.
    h.delegate->reopen();
    EXPECT_EQ(attempts, 3);
    free = true;
    // The fourth attempt is the first to succeed, and the state then reports the shortcut as
    // available.
    h.calls->advance(60);
    EXPECT_EQ(attempts, 4);
    EXPECT_TRUE(h.state().dashboardShortcutAvailable());
    // Ten more minutes and a reopening add no attempt, so success has ended both kinds of retry.
    h.calls->advance(600);
    h.delegate->reopen();
    EXPECT_EQ(attempts, 4);
}
