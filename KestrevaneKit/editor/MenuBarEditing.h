#pragma once
// The editing operations of the menu bar's order: placing a module, resetting the bar and
// applying a preset. Free functions over AppState (the strip's own "Move left/right" keeps using
// AppState::moveModule). All run on the main thread and never fail.
#include "core/ModuleID.h"
#include "core/ScreenDescription.h"
#include "editor/MenuBarPreset.h"

#include <functional>
#include <vector>

namespace kestrevane {

class AppState;

// Puts `module` into the bar so that it becomes the visible item at `index`, counted among the
// visible items without the module itself, and shows it when hidden. An index out of range (or
// negative) places it right after the last visible item, before the hidden modules that follow
// that item; with no other visible item it goes first. Hidden modules keep their places. The
// order is assigned only when it changes; `app` is never placed.
void place(AppState& state, ModuleID module, int index);

// Restores the default order and the hidden set the first-run fit chooses for `screens` (the
// default hidden set when there are none); compact charts are left as they are. Closes a panel
// whose module became hidden. `hasInternalBattery` answers whether the machine has a built-in
// battery (the application passes the power-supply reader).
void resetMenuBar(AppState& state, const std::vector<ScreenDescription>& screens,
                  const std::function<bool()>& hasInternalBattery);

// Shows exactly the preset's modules in the order the user had, hides every other module of the
// order, and closes a panel whose module became hidden.
void applyPreset(AppState& state, MenuBarPreset preset);

} // namespace kestrevane
