#pragma once
// The panel body of the Claude Code and Codex modules, for the panel host's registry.
#include "theme/PanelBody.h"

namespace kestrevane {

// An AIPanel for the context's module; its folder action asks for the Settings window at the AI
// Accounts tab.
QWidget* makeAIPanelBody(const PanelBodyContext& context, QWidget* parent);

} // namespace kestrevane
