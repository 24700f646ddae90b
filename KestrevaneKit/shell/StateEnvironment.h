#pragma once
// The look the application's own windows take from AppState, and following its changes.
#include "theme/ViewEnvironment.h"

#include <functional>

class QObject;

namespace kestrevane {

class AppState;

// The theme and fonts of the state's current appearance, skin, accent and contrast.
ViewEnvironment environmentOf(const AppState& state);

// Calls `apply` with the new environment whenever an input of the state's theme changes, for as
// long as `context` lives.
void followEnvironment(AppState& state, QObject* context, std::function<void(const ViewEnvironment&)> apply);

}  // namespace kestrevane
