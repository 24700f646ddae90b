#pragma once
// The user's resized panel sizes, kept per module in the preferences' panelSizes.
#include "core/ModuleID.h"

#include <QSizeF>

#include <optional>

namespace kestrevane {

class AppState;
struct PanelSize;

// The saved size of the module's panel, if any.
std::optional<PanelSize> savedPanelSize(const AppState& state, ModuleID module);

// Stores the size for the module (creating panelSizes when absent); nothing when exactly this
// size is already stored. Returns whether anything changed (and so a save was scheduled).
bool savePanelSize(AppState& state, ModuleID module, QSizeF size);

// Forgets the module's saved size; returns whether one existed.
bool removePanelSize(AppState& state, ModuleID module);

} // namespace kestrevane
