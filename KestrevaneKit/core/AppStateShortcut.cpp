// AppState: the dashboard shortcut's choice and whether it is held.
#include "core/AppState.h"

namespace kestrevane {

void AppState::refreshDashboardShortcut() {
    const DashboardShortcut choice = prefs().dashboardShortcut.value_or(defaultDashboardShortcut);
    const bool registered = registerDashboardShortcut(choice);
    setDashboardShortcutAvailable(choice == DashboardShortcut::off || registered);
}

void AppState::setDashboardShortcut(DashboardShortcut shortcut) {
    modifyPrefs([shortcut](Prefs& prefs) { prefs.dashboardShortcut = shortcut; });
    refreshDashboardShortcut();
}

}  // namespace kestrevane
