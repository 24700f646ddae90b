#pragma once
// What the real application is made of: the samplers and services in the order the sampling loop
// runs them, and the places where each subsystem joins it (panel bodies, window
// bodies, start-up installers). AppDelegate::Environment::standard() takes everything from here.
#include "shell/AppDelegate.h"
#include "theme/PanelBody.h"

#include <memory>
#include <vector>

class QWidget;

namespace kestrevane {

class Sampler;
class SamplerService;

// CPU, memory, disk, network, battery, sensors, GPU, peripheral batteries: the order of every tick.
std::vector<std::unique_ptr<Sampler>> standardSamplers();
// The services; a subsystem that is not built yet gives none.
std::unique_ptr<SamplerService> makeCalendarProvider();
std::unique_ptr<SamplerService> makeNowPlayingProvider();
std::unique_ptr<SamplerService> makeClaudeUsageService();
std::unique_ptr<SamplerService> makeCodexUsageService();

// The panel bodies of the Claude Code, Codex, clock and Now Playing modules.
PanelBodies standardPanelBodies();
// The Settings and Usage History windows' bodies; null: an empty body.
QWidget* makeSettingsBody(AppDelegate& app);
QWidget* makeHistoryBody(AppDelegate& app);
// Battery history: the store in the state (battery-history.json beside the state file when the
// state persists), its termination writer.
void installBatteryHistory(AppDelegate& app);
// The subsystems that join at start-up steps 15–18, in this order.
std::vector<AppDelegate::Installer> standardInstallers();
// Alerts: the notifier (its card timers on the delegate's delayed calls, clicks opening panels),
// the overlay window under the strip, the rules after every tick, and the test alert's sender.
void installAlerts(AppDelegate& app);

}  // namespace kestrevane
