#pragma once
// The application's delegate: builds the whole running system in one fixed order when launching
// has finished, owns every long-lived object for the life of the process, hosts the strip in its
// window, routes strip clicks to the panel controller, keeps the window's width in step with the
// strip, watches whether the strip fits on its screen, and ends the process through the one
// termination coordinator. Everything runs on the main thread.
//
// The subsystems that join it later (panel bodies, window bodies, the calendar and
// Now Playing services, start-up installers) come through its Environment; the real application's
// are registered in shell/StandardSources.cpp.
#include "core/Clock.h"
#include "core/ModuleID.h"
#include "theme/PanelBody.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace kestrevane {

namespace platform {
class TimeZoneWatch;
}

class AboutWindowController;
class AddressOpener;
class AppActions;
class AppState;
class GlobalShortcut;
class HelperBridgeService;
class KestrevaneWindowController;
class OnboardingController;
class DelayedCalls;
class DesktopSettingsSource;
class MenuBarStrip;
class MetricStore;
class PanelController;
class PendingWriter;
class Persistence;
class Sampler;
class SampleCoordinator;
class SamplerService;
class StateFileWriter;
class StripWidthCoalescer;
class StripLayout;
class StripWindow;
class TerminationCoordinator;
class UpdateInformationPresenter;
class VisibilityScheduler;
struct AlertLogEntry;
enum class ExternalResourceKind;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Joins a subsystem to the running system at start-up (steps 15–18): after the
    // services are registered and the strip and the panel controller exist, before the windows
    // are set up and sampling starts. It may add post-tick work, termination writers, the test
    // alert's sender and the panel controller's media actions.
    using Installer = std::function<void(AppDelegate&)>;
    // Builds a utility window's body when the window is first shown.
    using WindowBodyFactory = std::function<QWidget*(AppDelegate&)>;

    // What the delegate builds on; the defaults are the real application's, tests pass fakes.
    struct Environment {
        std::shared_ptr<Persistence> persistence;  // null: the standard state file
        std::shared_ptr<const Clock> clock = Clock::system();
        std::function<std::vector<std::unique_ptr<Sampler>>()> makeSamplers;
        // The services, registered in this order: calendar, Now Playing, Claude Code, Codex. A
        // missing factory, or one that builds nothing, leaves its service out.
        std::function<std::unique_ptr<SamplerService>()> makeCalendarProvider;
        std::function<std::unique_ptr<SamplerService>()> makeNowPlayingProvider;
        std::function<std::unique_ptr<SamplerService>()> makeClaudeUsage;
        std::function<std::unique_ptr<SamplerService>()> makeCodexUsage;
        // Panel bodies of the modules whose subsystems supply them; the rest show the placeholder.
        PanelBodies panelBodies;
        // The Settings and Usage History windows' bodies; null (or a null result): an empty body.
        WindowBodyFactory makeSettingsBody;
        WindowBodyFactory makeHistoryBody;
        // Run in order at start-up steps 15–18.
        std::vector<Installer> installers;
        std::shared_ptr<DelayedCalls> calls;  // null: Qt's timers
        // Where About and the privacy statement open addresses; null: the desktop's handler.
        std::shared_ptr<AddressOpener> opener;
        // Shows the update information alert; null: a modal message box.
        std::shared_ptr<UpdateInformationPresenter> updatePresenter;
        // Whether the autostart entry starts the app at login; null: read the entry.
        std::function<bool()> launchAtLogin;
        bool registerFonts = true;
        bool followDesktopSettings = true;
        // Ends the event loop with an exit code.
        std::function<void(int)> exit;
        static Environment standard();
    };

    explicit AppDelegate(Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence. Once.
    void applicationDidFinishLaunching();

    // --- application-wide commands
    void openSettings();
    void openHistory();
    // Every quit request: false when one is already under way.
    bool terminate();
    // The desktop session is ending: save and wait for the writers, do not quit.
    void commitData();
    // A second launch asked this one to come forward.
    void reopen();

    // --- the status item
    void statusItemPressed();
    void toggleDashboard();
    void setStripWidth(qreal width);
    void applyStripWidth(qreal width);
    void scheduleVisibilityCheck(double seconds);
    void checkStatusItemVisibility();
    void showMenuBarNotice();
    void openSettingsAtMenuBar();
    void openMenuBarCustomiser();

    // --- callbacks of the windows and services
    void showOnboardingIfNeeded();
    void finishOnboarding(bool openedSettings);
    void onboardingWindowClosed();
    void showAbout();
    // "Check for Updates…": the installed version and where new versions come from.
    void showUpdateInformation();
    void sendTestAlert();
    void openAlertEntry(const AlertLogEntry& entry);
    void restartUsageReader(ExternalResourceKind kind);
    // Opens the build's helper download address (https only); nothing when it has none.
    void openHelperDownload();

    // --- where the subsystems join (installers call these)
    // A store whose writes quitting waits for, after the state file and the writers added
    // before it; its final save is started first.
    void addTerminationWriter(std::shared_ptr<PendingWriter> writer);
    // What sendTestAlert does.
    void setTestAlertSender(std::function<void()> send);

    // --- what the delegate owns
    // The delayed calls every timer of the application runs through (a fake in tests).
    std::shared_ptr<DelayedCalls> delayedCalls() const { return calls_; }
    AppState& appState() const { return *appState_; }
    MetricStore& store() const { return *store_; }
    // Where the state file lives; other files of the data folder go beside it.
    const Persistence& persistence() const { return *env_.persistence; }
    SampleCoordinator* coordinator() const { return coordinator_.get(); }
    StripWindow* statusItem() const { return statusItem_.get(); }
    MenuBarStrip* strip() const;
    PanelController* panelController() const { return panelController_.get(); }
    AppActions* actions() const { return actions_; }
    QWidget* menuBarNoticeWindow() const { return menuBarNoticeWindow_.get(); }
    const StripWidthCoalescer* widthCoalescer() const { return widthCoalescer_.get(); }
    const VisibilityScheduler* visibility() const { return visibility_.get(); }
    const TerminationCoordinator* termination() const { return termination_.get(); }
    KestrevaneWindowController* settingsWindow() const { return settingsWindow_.get(); }
    KestrevaneWindowController* historyWindow() const { return historyWindow_.get(); }
    OnboardingController* onboarding() const { return onboarding_.get(); }
    AboutWindowController* about() const { return about_.get(); }
    GlobalShortcut* dashboardShortcut() const { return dashboardShortcut_.get(); }
    // The bridge to the monitoring helper, for the Settings window's Advanced page.
    HelperBridgeService* helperBridge() const { return helperBridge_.get(); }
    // The registered services (null when their factory built none).
    SamplerService* calendarProvider() const { return calendarProvider_; }
    SamplerService* nowPlayingProvider() const { return nowPlayingProvider_; }
    bool warnedHiddenThisLaunch() const { return warnedHiddenThisLaunch_; }
    // True once quitting ended with writes still running (they are abandoned with the process).
    bool abandonedWrites() const { return abandonedWrites_; }

signals:
    // The panel controller exists (start-up step 13).
    void statusItemReady();

private:
    // The strip's window with the strip built into it, and the panel controller; the window is
    // not mapped yet.
    PanelController* setUpStatusItem();
    // Maps the strip's window with its first frame: the first tick's readings applied to the strip
    // and its width to the window first.
    void presentStatusItem();
    // The bar's colour for the strip window and the strip, from the current theme.
    void applyBarBackground();
    // While another program holds the dashboard shortcut, it is tried again once a minute.
    void retryDashboardShortcutEveryMinute();
    void retryDashboardShortcutIfUnavailable();
    SamplerService* registerService(const std::function<std::unique_ptr<SamplerService>()>& make);
    void setUpWindows();
    void startVisibilityMonitoring();

    Environment env_;
    std::shared_ptr<DelayedCalls> calls_;
    std::unique_ptr<AppState> appState_;
    std::unique_ptr<MetricStore> store_;
    std::unique_ptr<StripLayout> stripLayout_;
    std::unique_ptr<SampleCoordinator> coordinator_;
    std::unique_ptr<HelperBridgeService> helperBridge_;
    std::unique_ptr<StripWindow> statusItem_;
    QPointer<MenuBarStrip> strip_;
    std::unique_ptr<PanelController> panelController_;
    std::unique_ptr<StripWidthCoalescer> widthCoalescer_;
    std::unique_ptr<VisibilityScheduler> visibility_;
    std::unique_ptr<TerminationCoordinator> termination_;
    std::unique_ptr<StateFileWriter> stateWriter_;
    std::unique_ptr<DesktopSettingsSource> desktop_;
    std::unique_ptr<platform::TimeZoneWatch> timeZoneWatch_;
    std::unique_ptr<QWidget> menuBarNoticeWindow_;
    std::shared_ptr<AddressOpener> opener_;
    std::shared_ptr<UpdateInformationPresenter> updatePresenter_;
    std::unique_ptr<GlobalShortcut> dashboardShortcut_;
    std::unique_ptr<KestrevaneWindowController> settingsWindow_;
    std::unique_ptr<KestrevaneWindowController> historyWindow_;
    std::unique_ptr<OnboardingController> onboarding_;
    std::unique_ptr<AboutWindowController> about_;
    AppActions* actions_ = nullptr;
    std::vector<std::shared_ptr<PendingWriter>> terminationWriters_;
    std::function<void()> sendTestAlert_;
    SamplerService* calendarProvider_ = nullptr;
    SamplerService* nowPlayingProvider_ = nullptr;
    SamplerService* claudeUsage_ = nullptr;
    SamplerService* codexUsage_ = nullptr;
    bool launched_ = false;
    bool warnedHiddenThisLaunch_ = false;
    bool abandonedWrites_ = false;
};

}  // namespace kestrevane
