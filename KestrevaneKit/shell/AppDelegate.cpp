#include "shell/AppDelegate.h"

#include "ai/LogFolderAccess.h"
#include "core/AddressOpener.h"
#include "core/AlertLogEntry.h"
#include "core/AppState.h"
#include "core/BundleInfo.h"
#include "core/ClockFormatters.h"
#include "core/HistoryFocus.h"
#include "core/Log.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "core/SampleCoordinator.h"
#include "core/Sampler.h"
#include "core/SamplerService.h"
#include "core/ScreenDescription.h"
#include "editor/MenuBarSpaceNotice.h"
#include "helper/HelperBridgeService.h"
#include "panels/PanelController.h"
#include "platform/PowerSupplyReader.h"
#include "platform/TimeZoneWatch.h"
#include "shell/AboutWindowController.h"
#include "shell/AppActions.h"
#include "shell/DecoratedWindow.h"
#include "shell/DelayedCalls.h"
#include "shell/DialogAppearance.h"
#include "shell/GlobalShortcut.h"
#include "shell/KestrevaneWindowController.h"
#include "shell/LaunchAtLogin.h"
#include "shell/OnboardingController.h"
#include "shell/ShellTexts.h"
#include "shell/StandardSources.h"
#include "shell/StateFileWriter.h"
#include "shell/StripWidthCoalescer.h"
#include "shell/StripWindow.h"
#include "shell/TerminationCoordinator.h"
#include "shell/UpdateInformation.h"
#include "shell/VisibilityScheduler.h"
#include "shell/WindowTexts.h"
#include "strip/MenuBarStrip.h"
#include "strip/StatusItemVisibility.h"
#include "strip/StripLayout.h"
#include "theme/DesktopSettings.h"
#include "theme/FontRegistration.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrevane {
namespace {

// The delay before the dashboard opens after onboarding, so the onboarding window is gone first.
constexpr double dashboardAfterOnboarding = 0.35;

}  // namespace

AppDelegate::Environment AppDelegate::Environment::standard() {
    Environment environment;
    environment.makeSamplers = kestrevane::standardSamplers;
    environment.makeCalendarProvider = kestrevane::makeCalendarProvider;
    environment.makeNowPlayingProvider = kestrevane::makeNowPlayingProvider;
    environment.makeClaudeUsage = kestrevane::makeClaudeUsageService;
    environment.makeCodexUsage = kestrevane::makeCodexUsageService;
    environment.panelBodies = kestrevane::standardPanelBodies();
    environment.makeSettingsBody = kestrevane::makeSettingsBody;
    environment.makeHistoryBody = kestrevane::makeHistoryBody;
    environment.installers = kestrevane::standardInstallers();
    environment.exit = [](int code) { QCoreApplication::exit(code); };
    return environment;
}

AppDelegate::AppDelegate(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    calls_ = env_.calls ? env_.calls : std::make_shared<QtDelayedCalls>();
    if (!env_.persistence) {
        env_.persistence = std::make_shared<Persistence>();
    }
    if (!env_.exit) {
        env_.exit = [](int) {};
    }
    appState_ = std::make_unique<AppState>(true, env_.persistence);
    // The file dialogs take the appearance's colours (owned by the state, gone with it).
    new DialogAppearance(*appState_, appState_.get());
    store_ = std::make_unique<MetricStore>();
    stripLayout_ = std::make_unique<StripLayout>();
    stateWriter_ = std::make_unique<StateFileWriter>(*appState_);

    TerminationCoordinator::Steps steps;
    steps.stopSampling = [this] {
        if (coordinator_) {
            coordinator_->stop();
        }
    };
    steps.saveNow = [this] { appState_->saveNow(); };
    // The state file, then the stores that joined (the usage history, then the battery history).
    steps.writers = [this] {
        std::vector<PendingWriter*> writers{stateWriter_.get()};
        for (const auto& writer : terminationWriters_) {
            writers.push_back(writer.get());
        }
        return writers;
    };
    steps.finish = [this](bool complete) {
        if (!complete) {
            abandonedWrites_ = true;
            logLine(QString::fromUtf8(shelltexts::logWritesAbandoned));
        }
        env_.exit(0);
    };
    termination_ = std::make_unique<TerminationCoordinator>(std::move(steps), *calls_);
}

MenuBarStrip* AppDelegate::strip() const { return strip_; }

AppDelegate::~AppDelegate() {
    // The notice and the strip refer to the state; they go first.
    menuBarNoticeWindow_.reset();
    visibility_.reset();
    statusItem_.reset();
    panelController_.reset();
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_) {
        return;
    }
    launched_ = true;
    AppState& state = *appState_;

    // The strip's window is mapped once its first frame is ready: the whole strip at its own width,
    // with the first tick's readings, its place and its reservation settled. That frame is drawn
    // before the map and handed to the X server with the window (StripWindow::present), so the map
    // itself shows it; until then nothing of the window is on screen. The desktop settings' portal
    // reads, which that frame does not wait for, start once the window is up.
    //
    // 2–4. The saved state; the first-run fit for the screens; the default clock layout. The
    // bundled fonts are the expressive skin's alone: with it they are registered here, before the
    // strip is built; with the desktop's skin, which draws nothing in them, once the strip is up,
    // since parsing the font files is a good part of what start-up costs before its first frame.
    const bool restored = env_.persistence->restore(state);
    if (!restored && !state.prefs().hasOnboarded) {
        state.applyFirstRunMenuBarFit(connectedScreens(), [] { return platform::hasInternalBattery(); });
    }
    state.fillDefaultClockLayout();
    const bool fontsNow = env_.registerFonts && state.skin() == Skin::expressive;
    if (fontsNow) {
        registerBundledFonts();
    }
    // 6–8. Accessibility display options and the desktop's appearance, as the application's
    // palette and the environment give them; the portal's answers follow once the window is up.
    if (env_.followDesktopSettings) {
        desktop_ = std::make_unique<DesktopSettingsSource>();
        const auto apply = [this](const DesktopSettings& settings) {
            appState_->setSystemAppearance(settings.appearance);
            appState_->setIncreaseContrast(settings.increaseContrast);
            appState_->setReduceTransparency(settings.reduceTransparency);
        };
        connect(desktop_.get(), &DesktopSettingsSource::settingsChanged, this, apply);
        apply(desktop_->settings());
    }
    // The clock formatters follow the system time zone from now on; a change made before the
    // watch began is taken up too.
    timeZoneWatch_ = std::make_unique<platform::TimeZoneWatch>();
    connect(timeZoneWatch_.get(), &platform::TimeZoneWatch::changed, this,
            [] { ClockFormatters::shared().invalidate(); });
    ClockFormatters::shared().invalidate();
    // 5. Launch at login: the autostart entry is the source of truth.
    const bool startsAtLogin =
        env_.launchAtLogin ? env_.launchAtLogin() : loginitem::status() == loginitem::Status::enabled;
    if (state.prefs().launchAtLogin != startsAtLogin) {
        state.modifyPrefs([startsAtLogin](Prefs& prefs) { prefs.launchAtLogin = startsAtLogin; });
    }

    // 9. The sampling loop.
    coordinator_ = std::make_unique<SampleCoordinator>(*store_, state, env_.clock);
    // 10. The helper bridge, kept for the Settings window; it is not one of the loop's services.
    helperBridge_ = std::make_unique<HelperBridgeService>();
    // 11. The samplers, in the order every tick runs them.
    if (env_.makeSamplers) {
        for (auto& sampler : env_.makeSamplers()) {
            coordinator_->registerSampler(std::move(sampler));
        }
    }
    // 12. The services: the calendar and Now Playing providers before the usage readers.
    calendarProvider_ = registerService(env_.makeCalendarProvider);
    nowPlayingProvider_ = registerService(env_.makeNowPlayingProvider);
    claudeUsage_ = registerService(env_.makeClaudeUsage);
    codexUsage_ = registerService(env_.makeCodexUsage);

    // 13. The strip's window with the strip in it (not yet mapped), and the panel controller with
    // the modules' panel bodies.
    PanelController* panels = setUpStatusItem();
    panels->setPanelBodies(env_.panelBodies);
    if (env_.registerFonts && !fontsNow) {
        QTimer::singleShot(0, this, [] { registerBundledFonts(); });
    }

    // 14. The global shortcut toggles the dashboard; every change of the choice re-registers.
    QPointer<AppDelegate> self(this);
    dashboardShortcut_ = std::make_unique<GlobalShortcut>([self] {
        if (self) {
            self->toggleDashboard();
        }
    });
    state.registerDashboardShortcut = [self](DashboardShortcut shortcut) {
        return self && self->dashboardShortcut_ && self->dashboardShortcut_->registerShortcut(shortcut);
    };
    state.refreshDashboardShortcut();
    retryDashboardShortcutEveryMinute();
    // 15–18. The subsystems that join here: the notifier, the banner overlay and the alert rules
    // (evaluated after every tick through the coordinator's post-tick work), the usage history and
    // battery history stores (with their termination writers), the media actions.
    for (const Installer& install : env_.installers) {
        if (install) {
            install(*this);
        }
    }
    // 19–20. The Settings and Usage History windows, and the onboarding and About windows.
    setUpWindows();

    // 21–22. Hooks of the state.
    state.openAlertHistory = [self](const AlertLogEntry& entry) {
        if (self) {
            self->openAlertEntry(entry);
        }
    };
    state.openMenuBarCustomiser = [self] {
        if (self) {
            self->openMenuBarCustomiser();
        }
    };
    // 23. The panel controller's closures.
    panels->openSettings = [self] {
        if (self) {
            self->openSettings();
        }
    };
    panels->openHistory = [self] {
        if (self) {
            self->openHistory();
        }
    };
    panels->onAbout = [self] {
        if (self) {
            self->showAbout();
        }
    };
    panels->onCheckUpdates = [self] {
        if (self) {
            self->showUpdateInformation();
        }
    };
    panels->quit = [self] {
        if (self) {
            self->terminate();
        }
    };

    // The main menu's commands, as application-wide actions.
    AppActions::Handlers handlers;
    handlers.openSettings = [self] {
        if (self) {
            self->openSettings();
        }
    };
    handlers.openHistory = [self] {
        if (self) {
            self->openHistory();
        }
    };
    handlers.quit = [self] {
        if (self) {
            self->terminate();
        }
    };
    handlers.closeWindow = [self] {
        QWidget* active = QApplication::activeWindow();
        if (self && active != nullptr && self->statusItem_ && active != self->statusItem_->window()) {
            active->close();
        }
    };
    actions_ = new AppActions(std::move(handlers), this);
    actions_->addTo(statusItem_->window());

    // The desktop session ending: save and wait, never quit from inside that signal.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { commitData(); });
    }

    // 24. Sampling: services start in order, one tick at once, then every second.
    coordinator_->start();
    // The strip's window, mapped with its first frame.
    presentStatusItem();
    if (desktop_) {
        desktop_->start();
    }
    // 25. Watching whether the strip fits.
    startVisibilityMonitoring();
    // 26. Onboarding on a first run.
    showOnboardingIfNeeded();
    logLine(QString::fromUtf8(shelltexts::logStarted));
}

SamplerService* AppDelegate::registerService(const std::function<std::unique_ptr<SamplerService>()>& make) {
    if (!make) {
        return nullptr;
    }
    std::unique_ptr<SamplerService> service = make();
    SamplerService* registered = service.get();
    if (service) {
        coordinator_->registerService(std::move(service));
    }
    return registered;
}

void AppDelegate::applyBarBackground() {
    // The window's colour shows wherever the strip does not reach; the strip paints the same
    // colour behind its own items.
    const QColor bar = appState_->theme().barBg;
    statusItem_->setBackground(bar);
    if (strip_) {
        strip_->setBackground(bar);
    }
}

void AppDelegate::presentStatusItem() {
    // The first tick's readings, and the width they give the strip, go into the first frame
    // (they would otherwise be applied on the first turn of the event loop).
    if (strip_) {
        strip_->flushChanges();
    }
    widthCoalescer_->applyPending();
    statusItem_->present();
}

PanelController* AppDelegate::setUpStatusItem() {
    AppState& state = *appState_;
    // 1. The strip's window (the status item), in the bar's colour; shown once the strip's first
    // frame is ready (presentStatusItem).
    statusItem_ = std::make_unique<StripWindow>();
    applyBarBackground();
    connect(appState_.get(), &AppState::systemAppearanceChanged, statusItem_.get(), [this] { applyBarBackground(); });
    connect(appState_.get(), &AppState::appearanceChanged, statusItem_.get(), [this] { applyBarBackground(); });
    connect(statusItem_.get(), &StripWindow::pressed, this, &AppDelegate::statusItemPressed);
    connect(statusItem_.get(), &StripWindow::screensChanged, this,
            [this] { scheduleVisibilityCheck(VisibilityScheduler::changeDelay); });
    // 2. The panel controller.
    panelController_ = std::make_unique<PanelController>(*store_, state, *stripLayout_, statusItem_.get());

    // The width path, applied once per turn of the event loop.
    widthCoalescer_ = std::make_unique<StripWidthCoalescer>(*calls_, [this](qreal width) { applyStripWidth(width); });
    // The visibility checks (started at the end of the start-up).
    visibility_ = std::make_unique<VisibilityScheduler>(*calls_, [this] { checkStatusItemVisibility(); });

    // 3. The strip with its five callbacks.
    QPointer<AppDelegate> self(this);
    MenuBarStrip::Callbacks callbacks;
    callbacks.onWidthChange = [self](qreal width) {
        if (self) {
            self->setStripWidth(width);
        }
    };
    callbacks.onTap = [self](ModuleID module) {
        if (!self || !self->panelController_) {
            return;
        }
        if (self->appState_->active() == module) {
            self->panelController_->close();
        } else {
            self->panelController_->show(module);
        }
    };
    callbacks.onHover = [self](ModuleID module) {
        if (self && self->panelController_) {
            self->panelController_->switchOnHover(module);
        }
    };
    callbacks.onAppTap = [self] {
        if (!self || !self->panelController_) {
            return;
        }
        if (self->appState_->active() == ModuleID::app) {
            self->panelController_->close();
        } else {
            self->panelController_->show(ModuleID::app);
        }
    };
    callbacks.onReorder = [self](ModuleID moving, ModuleID target) {
        if (self) {
            self->appState_->moveModule(moving, target);
        }
    };
    auto* strip = new MenuBarStrip(*store_, state, stripLayout_.get(), std::move(callbacks));
    strip_ = strip;
    // 4–5. The strip fills the window.
    statusItem_->setContent(strip);
    applyBarBackground();

    if (desktop_) {
        strip->setDesktopSettings(desktop_->settings());
        connect(desktop_.get(), &DesktopSettingsSource::settingsChanged, strip, &MenuBarStrip::setDesktopSettings);
        // Panels animate only when the desktop allows motion.
        panelController_->setReduceMotion(desktop_->settings().reduceMotion);
        connect(desktop_.get(), &DesktopSettingsSource::settingsChanged, panelController_.get(),
                [this](const DesktopSettings& settings) { panelController_->setReduceMotion(settings.reduceMotion); });
    }

    // 6. The strip's own width, which it reported as it was built (the estimate's figures by
    // construction), applied at once.
    widthCoalescer_->applyPending();
    emit statusItemReady();
    return panelController_.get();
}

void AppDelegate::statusItemPressed() {
    if (!panelController_) {
        return;
    }
    const auto visible = appState_->visibleModules();
    const ModuleID first = visible.empty() ? ModuleID::app : visible.front();
    if (appState_->active() == first) {
        panelController_->close();
    } else {
        panelController_->show(first);
    }
}

void AppDelegate::toggleDashboard() {
    if (!panelController_) {
        return;
    }
    if (appState_->active() == ModuleID::dash) {
        panelController_->close();
    } else {
        panelController_->show(ModuleID::dash);
    }
}

void AppDelegate::setStripWidth(qreal width) {
    if (widthCoalescer_) {
        widthCoalescer_->request(width);
    }
}

void AppDelegate::applyStripWidth(qreal width) {
    if (!statusItem_) {
        return;
    }
    statusItem_->setLength(width);
    if (appState_->active().has_value() && panelController_ && panelController_->hasPanelWindow()) {
        panelController_->position(*appState_->active(), panelController_->panelSize());
    }
    scheduleVisibilityCheck(VisibilityScheduler::changeDelay);
}

void AppDelegate::startVisibilityMonitoring() {
    if (visibility_) {
        visibility_->start();
    }
}

void AppDelegate::scheduleVisibilityCheck(double seconds) {
    if (visibility_) {
        visibility_->schedule(seconds);
    }
}

void AppDelegate::checkStatusItemVisibility() {
    if (!statusItem_) {
        return;
    }
    const auto frame = statusItem_->buttonWindowFrame();
    if (!frame) {
        appState_->setStatusItemHidden(true);
        return;
    }
    QScreen* screen = statusItem_->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // No screen here has a notch: there is never a safe area to prefer.
    const bool visible = statusItemFitsOnScreen(*frame, QRectF(screen->geometry()), std::nullopt);
    appState_->setStatusItemHidden(!visible);
    if (!visible && !warnedHiddenThisLaunch_ && appState_->prefs().hasOnboarded) {
        warnedHiddenThisLaunch_ = true;
        showMenuBarNotice();
    }
}

void AppDelegate::showMenuBarNotice() {
    if (!menuBarNoticeWindow_) {
        // An ordinary window, raised as it opens: the application's windows opened after it
        // (About, Settings) come in front of it.
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window->setWindowTitle(QString::fromUtf8(shelltexts::noticeWindowTitle));
        window->setWindowRole(QStringLiteral("space-notice"));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QPointer<AppDelegate> self(this);
        auto* notice = new MenuBarSpaceNotice(
            *appState_,
            [self] {
                if (self) {
                    self->openSettingsAtMenuBar();
                }
            },
            [self] {
                if (self && self->menuBarNoticeWindow_) {
                    self->menuBarNoticeWindow_->close();
                }
            },
            window.get());
        layout->addWidget(notice);
        window->resize(MenuBarSpaceNotice::width, notice->contentHeight());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        if (actions_ != nullptr) {
            actions_->addTo(window.get());
        }
        menuBarNoticeWindow_ = std::move(window);
    }
    menuBarNoticeWindow_->show();
    menuBarNoticeWindow_->raise();
    menuBarNoticeWindow_->activateWindow();
}

void AppDelegate::openSettingsAtMenuBar() {
    if (menuBarNoticeWindow_) {
        menuBarNoticeWindow_->close();
    }
    appState_->setRequestedSettingsTab(QStringLiteral("menuBar"));
    openSettings();
}

void AppDelegate::openMenuBarCustomiser() {
    if (panelController_) {
        panelController_->close();
    }
    appState_->setRequestedSettingsTab(QStringLiteral("menuBar"));
    openSettings();
}

void AppDelegate::setUpWindows() {
    AppState& state = *appState_;
    opener_ = env_.opener ? env_.opener : std::make_shared<DesktopAddressOpener>();
    QPointer<AppDelegate> self(this);
    const auto addActions = [self](QWidget* window) {
        if (self && self->actions_) {
            self->actions_->addTo(window);
        }
    };
    using Origin = const std::optional<WindowOrigin>& (AppState::*)() const;
    using SetOrigin = void (AppState::*)(const std::optional<WindowOrigin>&);
    const auto utilityWindow = [this, &state, &addActions](QSizeF size, const QString& title, const QString& role,
                                                           Origin origin, SetOrigin setOrigin,
                                                           const WindowBodyFactory& makeBody) {
        // The body is built when the window is first shown; without a factory it stays empty.
        auto body = [self = QPointer<AppDelegate>(this), makeBody]() -> QWidget* {
            QWidget* built = self && makeBody ? makeBody(*self) : nullptr;
            return built != nullptr ? built : new QWidget;
        };
        auto controller = std::make_unique<KestrevaneWindowController>(
            state, size, title, std::move(body),
            [&state, origin]() -> std::optional<QPointF> {
                const std::optional<WindowOrigin>& saved = (state.*origin)();
                return saved ? std::optional<QPointF>(QPointF(saved->x, saved->y)) : std::nullopt;
            },
            [&state, setOrigin](QPointF point) { (state.*setOrigin)(WindowOrigin{point.x(), point.y()}); });
        controller->setRole(role);
        controller->setWindowSetup(addActions);
        return controller;
    };
    settingsWindow_ = utilityWindow(QSizeF(900, 620), windowtexts::settingsTitle(), QStringLiteral("settings"),
                                    &AppState::settingsPos, &AppState::setSettingsPos, env_.makeSettingsBody);
    historyWindow_ = utilityWindow(QSizeF(700, 426), windowtexts::usageHistoryTitle(), QStringLiteral("history"),
                                   &AppState::historyPos, &AppState::setHistoryPos, env_.makeHistoryBody);

    OnboardingHooks hooks;
    hooks.openSettings = [self] {
        if (self) {
            self->openSettings();
        }
    };
    hooks.finish = [self](bool openedSettings) {
        if (self) {
            self->finishOnboarding(openedSettings);
        }
    };
    hooks.closed = [self] {
        if (self) {
            self->onboardingWindowClosed();
        }
    };
    onboarding_ = std::make_unique<OnboardingController>(state, std::move(hooks));
    onboarding_->setWindowSetup(addActions);
    about_ = std::make_unique<AboutWindowController>(state, *opener_);
    about_->setWindowSetup(addActions);
}

void AppDelegate::openSettings() {
    if (settingsWindow_) {
        settingsWindow_->show();
    }
}

void AppDelegate::openHistory() {
    if (historyWindow_) {
        historyWindow_->show();
    }
}

bool AppDelegate::terminate() { return termination_->requestQuit(); }

void AppDelegate::commitData() {
    if (!termination_->commitData()) {
        logLine(QString::fromUtf8(shelltexts::logWritesAbandoned));
    }
}

void AppDelegate::retryDashboardShortcutIfUnavailable() {
    if (!appState_->dashboardShortcutAvailable()) {
        appState_->refreshDashboardShortcut();
    }
}

void AppDelegate::retryDashboardShortcutEveryMinute() {
    QPointer<AppDelegate> self(this);
    calls_->after(60.0, [self] {
        if (self) {
            self->retryDashboardShortcutIfUnavailable();
            self->retryDashboardShortcutEveryMinute();
        }
    });
}

void AppDelegate::reopen() {
    logLine(QString::fromUtf8(shelltexts::logReopenReceived));
    retryDashboardShortcutIfUnavailable();
    if (onboarding_ && onboarding_->window() != nullptr && onboarding_->window()->isVisible()) {
        onboarding_->window()->present();
        return;
    }
    openSettings();
}

void AppDelegate::showOnboardingIfNeeded() {
    if (appState_->prefs().hasOnboarded) {
        return;
    }
    // Its buttons call finishOnboarding; closing it calls onboardingWindowClosed.
    if (onboarding_) {
        onboarding_->showIfNeeded();
    }
}

void AppDelegate::finishOnboarding(bool openedSettings) {
    appState_->modifyPrefs([](Prefs& prefs) { prefs.hasOnboarded = true; });
    appState_->saveNow();
    if (onboarding_) {
        onboarding_->close();
    }
    QPointer<AppDelegate> self(this);
    calls_->after(dashboardAfterOnboarding, [self, openedSettings] {
        if (self && !openedSettings && !self->appState_->statusItemHidden() && self->panelController_) {
            self->panelController_->show(ModuleID::dash);
        }
    });
    scheduleVisibilityCheck(VisibilityScheduler::onboardingDelay);
}

void AppDelegate::onboardingWindowClosed() {
    if (!appState_->prefs().hasOnboarded) {
        appState_->modifyPrefs([](Prefs& prefs) { prefs.hasOnboarded = true; });
        appState_->saveNow();
    }
    scheduleVisibilityCheck(VisibilityScheduler::onboardingDelay);
}

void AppDelegate::showAbout() {
    if (about_) {
        about_->show();
    }
}

void AppDelegate::showUpdateInformation() {
    // The alert runs its own loop: start it once the click that asked for it is over, so the
    // menu that was clicked may be replaced while the alert is up.
    QTimer::singleShot(0, this, [this] {
        if (!updatePresenter_) {
            updatePresenter_ = env_.updatePresenter ? env_.updatePresenter
                                                    : std::make_shared<AlertUpdateInformationPresenter>();
        }
        if (opener_) {
            kestrevane::showUpdateInformation(*updatePresenter_, *opener_);
        }
    });
}

void AppDelegate::sendTestAlert() {
    // The notifier posts shelltexts::testAlertTitle / testAlertBody for the CPU module, linking to
    // the module's default history metric; nothing happens until the alerts have joined.
    if (sendTestAlert_) {
        sendTestAlert_();
    }
}

void AppDelegate::setTestAlertSender(std::function<void()> send) { sendTestAlert_ = std::move(send); }

void AppDelegate::addTerminationWriter(std::shared_ptr<PendingWriter> writer) {
    if (writer) {
        terminationWriters_.push_back(std::move(writer));
    }
}

void AppDelegate::openAlertEntry(const AlertLogEntry& entry) {
    if (entry.historyMetric) {
        appState_->setHistoryFocus(HistoryFocus{QUuid::createUuid(), entry.module, entry.date, entry.historyMetric});
        if (panelController_) {
            panelController_->close();
        }
        openHistory();
        return;
    }
    if (entry.opensCosts && appState_->aiTab() != AITab::costs) {
        appState_->setAiTab(AITab::costs);
    }
    if (panelController_) {
        panelController_->show(entry.module);
    }
}

void AppDelegate::openHelperDownload() {
    if (const std::optional<QUrl> address = infoPlistHTTPSURL(QString::fromUtf8(bundlekeys::helperDownloadURL));
        address && opener_) {
        opener_->open(*address);
    }
}

void AppDelegate::restartUsageReader(ExternalResourceKind kind) {
    SamplerService* service = kind == ExternalResourceKind::codexFolder ? codexUsage_ : claudeUsage_;
    if (service == nullptr) {
        return;
    }
    // Stopping and starting again re-resolves the folder, publishes an empty reading when it is
    // not readable and re-arms the poll timer.
    service->stop();
    service->start(*store_, *appState_);
}

}  // namespace kestrevane
