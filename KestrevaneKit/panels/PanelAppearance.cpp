/*
 * Copies the look-related settings out of AppState into one comparable value.
 */
#include "panels/PanelAppearance.h"

#include "core/AppState.h"

namespace kestrevane {

PanelAppearance PanelAppearance::of(const AppState& state) {
    // Filled in field order; swapping the two bools would still compile.
    return {state.prefs().panelLayout, state.resolvedAppearance(), state.skin(), state.accent(),
            state.reduceTransparency(), state.increaseContrast()};
}

} // namespace kestrevane
