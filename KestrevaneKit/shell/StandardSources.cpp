#include "shell/StandardSources.h"

#include "ai/LogFolderAccess.h"
#include "ai/claude/ClaudeUsage.h"
#include "ai/codex/CodexUsage.h"
#include "core/BundleInfo.h"
#include "helper/HelperBridgeService.h"
#include "samplers/BatterySampler.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"
#include "settings/SettingsView.h"
#include "shell/LaunchAtLogin.h"
#include "shell/StateEnvironment.h"

#include <QPointer>
#include <QFuture>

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
    return nullptr;
}

std::unique_ptr<SamplerService> makeNowPlayingProvider() {
    // Now Playing: the Now Playing provider.
    return nullptr;
}

std::unique_ptr<SamplerService> makeClaudeUsageService() { return std::make_unique<ClaudeUsage>(); }

std::unique_ptr<SamplerService> makeCodexUsageService() { return std::make_unique<CodexUsage>(); }

PanelBodies standardPanelBodies() {
    PanelBodies bodies;
    // AI usage panels: the bodies of cc and cx.

    // Calendar and world clocks: the body of clk.

    // Now Playing: the body of mus.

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

QWidget* makeHistoryBody(AppDelegate&) {
    // Usage history: the Usage History window's body.
    return nullptr;
}

std::vector<AppDelegate::Installer> standardInstallers() {
    std::vector<AppDelegate::Installer> installers;
    // Usage history: the history store in the sampling loop, its termination writer.

    // Battery history: the battery history store in the state, its termination writer.

    // Alerts: the notifier, the overlay and the rules after every tick; the test alert's sender.

    // Now Playing: the panel controller's media actions and its fallback timer on show.

    // Settings: the helper bridge of the Advanced page is made at start-up step 10.

    return installers;
}

}  // namespace kestrevane
