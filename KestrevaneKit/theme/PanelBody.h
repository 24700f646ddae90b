#pragma once
// A module's panel body, supplied by the subsystem that owns the module (the
// Claude Code and Codex panels, the calendar, Now Playing). The panel host puts the body on the
// panel's card; a module without a registered body shows the placeholder.
#include "core/ModuleID.h"
#include "theme/PanelCallbacks.h"
#include "theme/ViewEnvironment.h"

#include <functional>
#include <map>

class QWidget;

namespace kestrevane {

class AppState;
class MetricStore;

// What a body is built from. Only valid during the factory's call: a body keeps copies.
struct PanelBodyContext {
    ModuleID module;
    MetricStore& store;
    AppState& state;
    const ViewEnvironment& environment;
    const PanelCallbacks& callbacks;
};

// Builds the body as a child of `parent`, which owns it.
using PanelBodyFactory = std::function<QWidget*(const PanelBodyContext& context, QWidget* parent)>;

// The registered bodies by module.
using PanelBodies = std::map<ModuleID, PanelBodyFactory>;

} // namespace kestrevane
