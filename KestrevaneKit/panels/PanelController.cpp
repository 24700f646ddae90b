// Placeholder controller: records the open panel in the state so the shell can be driven before
// the panel window lands. It shows no window yet.
#include "panels/PanelController.h"

#include "core/AppState.h"

#include <QCoreApplication>

namespace kestrevane {

PanelController::PanelController(MetricStore& store, AppState& state, StripLayout& layout,
                                 StatusItemHost* statusItem, QObject* parent)
    : QObject(parent), store_(store), state_(state), layout_(layout), statusItem_(statusItem) {
    quit = [] { QCoreApplication::quit(); };
}

void PanelController::show(ModuleID module) { state_.setActive(module); }

void PanelController::close() { state_.setActive(std::nullopt); }

void PanelController::switchOnHover(ModuleID module) {
    if (state_.active().has_value() && state_.active() != module) {
        show(module);
    }
}

void PanelController::position(ModuleID, QSizeF) {}

bool PanelController::hasPanelWindow() const { return false; }

QSizeF PanelController::panelSize() const { return {}; }

}  // namespace kestrevane
