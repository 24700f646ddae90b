#include "shell/StandardSources.h"

#include "ai/claude/ClaudeUsage.h"
#include "ai/codex/CodexUsage.h"
#include "nowplaying/NowPlayingPanel.h"
#include "nowplaying/NowPlayingProvider.h"
#include "panels/PanelController.h"
#include "samplers/BatterySampler.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"

#include <QPointer>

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
    return std::make_unique<NowPlayingProvider>();
}

std::unique_ptr<SamplerService> makeClaudeUsageService() { return std::make_unique<ClaudeUsage>(); }

std::unique_ptr<SamplerService> makeCodexUsageService() { return std::make_unique<CodexUsage>(); }

PanelBodies standardPanelBodies() {
    PanelBodies bodies;
    // AI usage panels: the bodies of cc and cx.

    // Calendar and world clocks: the body of clk.

    // Now Playing: the body of mus.
    bodies[ModuleID::mus] = [](const PanelBodyContext& context, QWidget* parent) -> QWidget* {
        return new NowPlayingPanel(context.store, context.environment, context.callbacks, parent);
    };

    return bodies;
}

QWidget* makeSettingsBody(AppDelegate&) {
    // Settings: the Settings window's body.
    return nullptr;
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

    // Settings: the helper bridge of the Advanced page.

    return installers;
}

}  // namespace kestrevane
