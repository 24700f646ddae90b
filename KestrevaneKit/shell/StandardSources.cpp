#include "shell/StandardSources.h"

#include "ai/LogFolderAccess.h"
#include "ai/claude/ClaudeUsage.h"
#include "ai/codex/CodexUsage.h"
#include "ai/panels/AIPanelBody.h"
#include "alerts/NotificationOverlayController.h"
#include "alerts/NotificationRules.h"
#include "alerts/Notifier.h"
#include "calendar/CalendarPanel.h"
#include "calendar/CalendarProvider.h"
#include "core/AppState.h"
#include "core/BundleInfo.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "core/SampleCoordinator.h"
#include "helper/HelperBridgeService.h"
#include "history/BatteryHistoryStore.h"
#include "history/BatteryHistoryWriter.h"
#include "history/HistoryFileWriter.h"
#include "history/HistoryStore.h"
#include "history/HistoryView.h"
#include "nowplaying/NowPlayingPanel.h"
#include "nowplaying/NowPlayingProvider.h"
#include "panels/PanelController.h"
#include "platform/X11AllDesktops.h"
#include "samplers/BatterySampler.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"
#include "settings/SettingsView.h"
#include "shell/DelayedCalls.h"
#include "shell/LaunchAtLogin.h"
#include "shell/ShellTexts.h"
#include "shell/StateEnvironment.h"
#include "shell/StripWindow.h"

#include <QFuture>
#include <QPointer>
#include <QScreen>

namespace kestrevane {

std::vector<std::unique_ptr<Sampler>> standardSamplers() {
    std::vector<std::unique_ptr<Sampler>> samplers;
    samplers.push_back(std::make_unique<CPUSampler>());
    samplers.push_back(std::make_unique<MemorySampler>());
    samplers.push_back(std::make_unique<DiskSampler>());
    samplers.push_back(std::make_unique<NetworkSampler>());
    samplers.push_back(std::make_unique<BatterySampler>());
    samplers.push_back(std::make_unique<SensorsSampler>());
    samplers.push_back(std::make_unique<GPUSampler>());
    samplers.push_back(std::make_unique<PeripheralBatterySampler>());
    return samplers;
}

// Each subsystem joins at its own place below: one line each (and its include).

std::unique_ptr<SamplerService> makeCalendarProvider() {
    // Calendar and world clocks: the calendar provider.
    return std::make_unique<CalendarProvider>();
}

std::unique_ptr<SamplerService> makeNowPlayingProvider() {
    // Now Playing: the Now Playing provider.
    return std::make_unique<NowPlayingProvider>();
}

std::unique_ptr<SamplerService> makeClaudeUsageService() { return std::make_unique<ClaudeUsage>(); }

std::unique_ptr<SamplerService> makeCodexUsageService() { return std::make_unique<CodexUsage>(); }

PanelBodies standardPanelBodies() {
    PanelBodies bodies;
    // AI usage panels: the bodies of cc and cx.
    bodies[ModuleID::cc] = makeAIPanelBody;
    bodies[ModuleID::cx] = makeAIPanelBody;

    // Calendar and world clocks: the body of clk.
    bodies[ModuleID::clk] = [](const PanelBodyContext& context, QWidget* parent) -> QWidget* {
        return new CalendarPanel(context.store, context.state, context.environment, parent);
    };

    // Now Playing: the body of mus.
    bodies[ModuleID::mus] = [](const PanelBodyContext& context, QWidget* parent) -> QWidget* {
        return new NowPlayingPanel(context.store, context.environment, context.callbacks, parent);
    };

    return bodies;
}

QWidget* makeSettingsBody(AppDelegate& app) {
    // Settings: the Settings window's body, wired to the delegate's actions, the helper bridge,
    // the login item and the usage readers.
    QPointer<AppDelegate> self(&app);
    SettingsInputs inputs;
    inputs.onSendTest = [self] {
        if (self) {
            self->sendTestAlert();
        }
    };
    inputs.onCheckHelper = [self]() -> QFuture<bool> {
        if (!self || self->helperBridge() == nullptr) {
            return QtFuture::makeReadyFuture(false);
        }
        return self->helperBridge()->refreshStatus();
    };
    inputs.onOpenHelperDownload = [self] {
        if (self) {
            self->openHelperDownload();
        }
    };
    inputs.helperDownloadAvailable =
        infoPlistHTTPSURL(QString::fromUtf8(bundlekeys::helperDownloadURL)).has_value();
    inputs.onExternalAccessChanged = [self](ExternalResourceKind kind) {
        if (self) {
            self->restartUsageReader(kind);
        }
    };
    inputs.loginItem.isEnabled = [] { return loginitem::status() == loginitem::Status::enabled; };
    inputs.loginItem.setEnabled = [](bool enabled) -> std::optional<QString> {
        if (const std::optional<loginitem::Error> error = loginitem::setEnabled(enabled)) {
            return error->description;
        }
        return std::nullopt;
    };
    return new SettingsView(app.store(), app.appState(), std::move(inputs), environmentOf(app.appState()));
}

QWidget* makeHistoryBody(AppDelegate& app) {
    // Usage history: the Usage History window's body.
    auto* history = app.coordinator() ? dynamic_cast<HistoryStore*>(app.coordinator()->history()) : nullptr;
    return history ? new HistoryView(app.store(), app.appState(), *history, environmentOf(app.appState())) : nullptr;
}

void installBatteryHistory(AppDelegate& delegate) {
    AppState& state = delegate.appState();
    std::optional<QString> file;
    if (state.persistenceEnabled()) {
        file = delegate.persistence().paths().currentFolder() + QLatin1Char('/') + BatteryHistoryStore::fileName;
    }
    auto store = std::make_unique<BatteryHistoryStore>(file);
    BatteryHistoryStore& installed = *store;
    state.setBatteryHistory(std::move(store));
    delegate.addTerminationWriter(std::make_shared<BatteryHistoryWriter>(installed));
}

std::vector<AppDelegate::Installer> standardInstallers() {
    std::vector<AppDelegate::Installer> installers;
    // Usage history: the history store in the sampling loop, its termination writer.
    installers.push_back([](AppDelegate& app) {
        auto history = std::make_unique<HistoryStore>(HistoryLocations::forPaths(app.persistence().paths()),
                                                      app.coordinator()->clock());
        app.addTerminationWriter(history->writer());
        app.coordinator()->setHistory(std::move(history));
    });

    // Battery history: the battery history store in the state, its termination writer.
    installers.push_back(installBatteryHistory);

    // Alerts: the notifier, the overlay and the rules after every tick; the test alert's sender.
    installers.push_back(installAlerts);

    // Now Playing: the panel controller's media actions and its fallback timer on show.
    installers.push_back([](AppDelegate& app) {
        QPointer<NowPlayingProvider> provider = dynamic_cast<NowPlayingProvider*>(app.nowPlayingProvider());
        PanelController* panels = app.panelController();
        if (!provider || panels == nullptr) {
            return;
        }
        const auto transport = [provider](MediaTransport command) {
            return [provider, command] {
                if (provider) {
                    provider->sendTransport(command);
                }
            };
        };
        panels->onPlayPause = transport(MediaTransport::playPause);
        panels->onNext = transport(MediaTransport::next);
        panels->onPrev = transport(MediaTransport::previous);
        panels->onSetVolume = [provider](double volume) {
            if (provider) {
                provider->setVolume(volume);
            }
        };
        // The dashboard and the Now Playing panel raise the interest: poll at once at its pace.
        panels->onShowModule = [provider](ModuleID module) {
            if (provider && (module == ModuleID::dash || module == ModuleID::mus)) {
                provider->rescheduleFallbackTimer();
            }
        };
    });

    // Settings: the helper bridge of the Advanced page is made at start-up step 10.

    return installers;
}

void installAlerts(AppDelegate& app) {
    AppState& state = app.appState();
    const std::shared_ptr<DelayedCalls> calls = app.delayedCalls();
    Notifier::Timers timers{
        [calls](double seconds, std::function<void()> work) { return calls->after(seconds, std::move(work)); },
        [calls](std::uint64_t handle) { calls->cancel(handle); }};
    // Owned by the delegate: deleted after its members, so after the rules that hold the notifier.
    auto* notifier = new Notifier(state, std::move(timers), &app);
    QPointer<AppDelegate> self(&app);
    notifier->onOpenModule = [self](ModuleID module) {
        if (self && self->panelController() != nullptr) {
            self->panelController()->show(module);
        }
    };
    auto* overlay = new NotificationOverlayController(state, *notifier, {}, &app);
    notifier->setOverlay(overlay);
    overlay->anchor = [self]() -> std::optional<OverlayAnchor> {
        StripWindow* strip = self ? self->statusItem() : nullptr;
        QScreen* screen = strip != nullptr ? strip->screen() : nullptr;
        if (screen == nullptr) {
            return std::nullopt;
        }
        return OverlayAnchor{QRectF(screen->availableGeometry()), strip->buttonWindowFrame()};
    };
    overlay->showOnAllDesktops = [](QWidget& window, bool mapped) {
        x11::showOnAllDesktops(static_cast<std::uint32_t>(window.winId()), mapped);
    };
    auto rules = std::make_shared<NotificationRules>(state, *notifier);
    app.coordinator()->addPostTick([rules](MetricStore& store) { rules->evaluate(store); });
    app.setTestAlertSender([guard = QPointer<Notifier>(notifier), clock = app.coordinator()->clock()] {
        if (guard) {
            guard->post(ModuleID::cpu, QString::fromUtf8(shelltexts::testAlertTitle),
                        QString::fromUtf8(shelltexts::testAlertBody), clock->now(), AlertLink::moduleDefault());
        }
    });
}

}  // namespace kestrevane
