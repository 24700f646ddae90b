#pragma once
// Item and strip widths from settings alone: the strip frames each item to exactly its width, so
// an estimate made before layout equals the width the laid-out strip reports.
#include "core/ClockSettings.h"
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"

#include <map>
#include <optional>
#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;

struct StripWidthInputs {
    bool compact = false;
    std::optional<double> spacing; // already rounded and clamped
    ClockSettings clock;
    bool batteryRunningDown = true;
};

// The width of one item for the given mode.
double stripItemWidth(ModuleID module, MenuBarDisplayMode mode, const StripWidthInputs& inputs);

// The width of one item as the store and the state have it; a missing mode is the module's own.
double menuBarItemWidth(ModuleID module, const MetricStore& store, const AppState& appState,
                        std::optional<MenuBarDisplayMode> mode = std::nullopt);

// The whole strip: the app item and the visible modules, 1 pt between items, 3 pt padding each
// side. `modes` as stored; a module without an entry takes its default mode.
double estimatedStripWidth(const std::vector<ModuleID>& visible, const std::map<ModuleID, MenuBarDisplayMode>& modes,
                           bool compact, const ClockSettings& clock, bool batteryRunningDown,
                           std::optional<double> spacing);

// The inputs as the live store and state have them.
StripWidthInputs stripWidthInputs(const MetricStore& store, const AppState& appState);

} // namespace kestrevane
