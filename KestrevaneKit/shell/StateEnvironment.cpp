/*
 * Builds a ViewEnvironment from AppState's current values, and hands a freshly built one to a
 * callback on each of the state's look-changing signals.
 */
#include "shell/StateEnvironment.h"

#include "core/AppState.h"

#include <QObject>

namespace kestrevane {

ViewEnvironment environmentOf(const AppState& state) {
    ViewEnvironment environment;
    environment.theme = state.theme();
    environment.fonts = Fonts{state.skin()};
    environment.reduceTransparency = state.reduceTransparency();
    return environment;
}

// Connecting doesn't call `apply`, so a caller that needs the initial look takes it from
// `environmentOf`. The lambda holds `state` by reference; the connections end with either object.
void followEnvironment(AppState& state, QObject* context, std::function<void(const ViewEnvironment&)> apply) {
    auto update = [&state, apply = std::move(apply)] { apply(environmentOf(state)); };
    for (auto signal : {&AppState::appearanceChanged, &AppState::systemAppearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::increaseContrastChanged, &AppState::activeChanged,
                        &AppState::reduceTransparencyChanged}) {
        QObject::connect(&state, signal, context, update);
    }
}

}  // namespace kestrevane
