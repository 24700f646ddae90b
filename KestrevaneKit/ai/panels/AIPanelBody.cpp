/*
 * Builds the AIPanel for a host's context and wires its folder action and tab-shown hook to the
 * host's callbacks.
 */
#include "ai/panels/AIPanelBody.h"

#include "ai/panels/AIPanel.h"
#include "core/AppState.h"

namespace kestrevane {

QWidget* makeAIPanelBody(const PanelBodyContext& context, QWidget* parent) {
    AppState* state = &context.state;
    // Copied, so the panel's action doesn't depend on the context staying alive; the state is held
    // by address and must outlive the panel.
    auto openSettings = context.callbacks.openSettings;
    auto onChooseFolder = [state, openSettings] {
        // Set before the window is asked for, so the request is already in the state when
        // openSettings runs.
        state->setRequestedSettingsTab(QStringLiteral("aiAccounts"));
        if (openSettings) {
            openSettings();
        }
    };
    auto* panel = new AIPanel(context.module, context.store, context.state, context.environment,
                              std::move(onChooseFolder), parent);
    panel->setOnTabShown(context.callbacks.onContentReshaped);
    return panel;
}

} // namespace kestrevane
