/*
 * Changes the order and the hidden set in `AppState`, which together decide what the bar shows.
 * Placing a module rewrites the order and unhides it; a reset or a preset replaces the hidden set
 * and then closes an open panel whose module is now hidden.
 */
#include "editor/MenuBarEditing.h"

#include "core/AppState.h"

#include <algorithm>

namespace kestrevane {

namespace {

void closeHiddenPanel(AppState& state) {
    // Reads the hidden set from the state, so it has to run after the new set is stored.
    if (state.active() && state.hidden().count(*state.active()) != 0) {
        state.setActive(std::nullopt);
    }
}

} // namespace

void place(AppState& state, ModuleID module, int index) {
    if (module == ModuleID::app) {
        return;
    }
    std::vector<ModuleID> others = state.visibleModules();
    others.erase(std::remove(others.begin(), others.end(), module), others.end());
    std::vector<ModuleID> rest = state.order();
    rest.erase(std::remove(rest.begin(), rest.end(), module), rest.end());

    // Translates between two ways of counting: `index` counts visible items, while the stored
    // order also holds hidden ones. With the order A, h, B, C and h hidden, placing C at 1 finds B
    // at position 2 and gives A, h, C, B.
    const auto positionIn = [&rest](ModuleID item) -> std::optional<std::size_t> {
        const auto found = std::find(rest.begin(), rest.end(), item);
        return found == rest.end() ? std::nullopt : std::optional<std::size_t>(found - rest.begin());
    };
    std::size_t position = 0;
    const std::optional<std::size_t> before =
        index >= 0 && index < static_cast<int>(others.size()) ? positionIn(others[static_cast<std::size_t>(index)])
                                                               : std::nullopt;
    if (before) {
        position = *before;
    } else if (!others.empty()) {
        const std::optional<std::size_t> last = positionIn(others.back());
        // An index past the end lands here: with A, h, B left over, the last visible item B is at
        // 2, so the module goes to 3.
        position = last ? *last + 1 : 0;
    }
    position = std::min(position, rest.size());
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(position), module);
    if (rest != state.order()) {
        state.setOrder(rest);
    }
    if (state.hidden().count(module) != 0) {
        state.modifyHidden([module](std::set<ModuleID>& hidden) { hidden.erase(module); });
    }
}

void resetMenuBar(AppState& state, const std::vector<ScreenDescription>& screens,
                  const std::function<bool()>& hasInternalBattery) {
    state.setOrder(defaultModuleOrder());
    const auto fit = AppState::firstRunMenuBarFit(screens, hasInternalBattery);
    state.setHidden(fit ? fit->hidden : defaultHiddenModules());
    closeHiddenPanel(state);
}

void applyPreset(AppState& state, MenuBarPreset preset) {
    const std::vector<ModuleID>& shown = presetModules(preset);
    // Built from the order, so a preset module missing from the order is not added.
    std::set<ModuleID> hidden;
    for (const ModuleID module : state.order()) {
        if (std::find(shown.begin(), shown.end(), module) == shown.end()) {
            hidden.insert(module);
        }
    }
    state.setHidden(hidden);
    closeHiddenPanel(state);
}

} // namespace kestrevane
