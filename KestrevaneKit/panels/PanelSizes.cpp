/*
 * Reads and edits the per-module size map in the preferences, keyed by the module's raw value.
 * Both writers look up the saved size first and skip modifyPrefs when nothing would change.
 */
#include "panels/PanelSizes.h"

#include "core/AppState.h"

namespace kestrevane {

std::optional<PanelSize> savedPanelSize(const AppState& state, ModuleID module) {
    const auto& sizes = state.prefs().panelSizes;
    if (!sizes) {
        return std::nullopt;
    }
    const auto it = sizes->find(rawValue(module));
    if (it == sizes->end()) {
        return std::nullopt;
    }
    return it->second;
}

bool savePanelSize(AppState& state, ModuleID module, QSizeF size) {
    const PanelSize wanted{size.width(), size.height()};
    // An empty optional never equals a value, so a module's first size is always stored.
    if (savedPanelSize(state, module) == wanted) {
        return false;
    }
    state.modifyPrefs([&](Prefs& prefs) {
        if (!prefs.panelSizes) {
            prefs.panelSizes.emplace();
        }
        (*prefs.panelSizes)[rawValue(module)] = wanted;
    });
    return true;
}

bool removePanelSize(AppState& state, ModuleID module) {
    if (!savedPanelSize(state, module)) {
        return false;
    }
    // The map can be dereferenced here because the lookup above found an entry in it.
    state.modifyPrefs([&](Prefs& prefs) { prefs.panelSizes->erase(rawValue(module)); });
    return true;
}

} // namespace kestrevane
