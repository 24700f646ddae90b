// Restoring the saved state into the application state, with the module order repaired.
#include "core/AppState.h"
#include "core/DataFile.h"
#include "core/Persistence.h"

#include <algorithm>

namespace kestrevane {

// Works in three passes: saved modules first, then missing visible ones at the end, then missing
// hidden ones beside their default neighbours. With defaults A B C D, C hidden by default, and
// saved D A D, the passes give D A, then D A B, then D A B C, with C reported in newlyHidden.
Persistence::RepairedOrder Persistence::repairOrder(const std::vector<ModuleID>& saved) {
    const std::vector<ModuleID>& defaults = defaultModuleOrder();
    const std::set<ModuleID>& defaultHidden = defaultHiddenModules();
    auto contains = [](const std::vector<ModuleID>& list, ModuleID module) {
        return std::find(list.begin(), list.end(), module) != list.end();
    };

    RepairedOrder result;
    for (ModuleID module : saved) {
        // Drops modules that are not in the defaults, and repeats, of which the first place wins.
        if (contains(defaults, module) && !contains(result.order, module)) {
            result.order.push_back(module);
        }
    }
    std::vector<ModuleID> missing;
    for (ModuleID module : defaults) {
        if (!contains(result.order, module)) {
            missing.push_back(module);
        }
    }
    // Visible modules are placed before the hidden ones, so that the next pass can use them as
    // neighbours.
    for (ModuleID module : missing) {
        if (defaultHidden.count(module) == 0) {
            result.order.push_back(module);
        }
    }
    for (ModuleID module : missing) {
        if (defaultHidden.count(module) == 0) {
            continue;
        }
        // After the nearest module that precedes it in the default order and is already placed.
        auto position = std::find(defaults.begin(), defaults.end(), module);
        // The end remains the target when the search finds no predecessor, as for a module that
        // heads the default order.
        auto insertAt = result.order.end();
        while (position != defaults.begin()) {
            --position;
            auto placed = std::find(result.order.begin(), result.order.end(), *position);
            if (placed != result.order.end()) {
                insertAt = placed + 1;
                break;
            }
        }
        // Inserting invalidates iterators into the order, which is why each round searches for its
        // position afresh.
        result.order.insert(insertAt, module);
        result.newlyHidden.push_back(module);
    }
    return result;
}

void Persistence::apply(const Snapshot& snapshot, AppState& state) {
    state.setAppearance(snapshot.appearance);
    state.setSkin(snapshot.skin);
    state.setAccent(snapshot.accent);

    RepairedOrder repaired = repairOrder(snapshot.order);
    state.setOrder(repaired.order);
    std::set<ModuleID> hidden(snapshot.hidden.begin(), snapshot.hidden.end());
    // Keeps a default-hidden module that the saved order lacked from suddenly appearing. One that
    // the saved order already held is not in newlyHidden, so the user's own choice stands.
    hidden.insert(repaired.newlyHidden.begin(), repaired.newlyHidden.end());
    state.setHidden(hidden);

    state.replaceDisplayModes(displayModes(snapshot.menuBarDisplayModes));
    state.setPrefs(snapshot.prefs);
    state.setExternalAccess(snapshot.externalAccess.value_or(ExternalAccessConfig{}));
    state.setSettingsPos(snapshot.settingsPos);
    state.setHistoryPos(snapshot.historyPos);
}

bool Persistence::restore(AppState& state) {
    // At start nothing of ours is being written yet: what an interrupted save left is stale.
    removeStaleTemporaries(paths_.currentFolder());
    auto snapshot = load();
    // Without a snapshot the state is left untouched, so whatever values it already holds stay in
    // force.
    if (!snapshot) {
        return false;
    }
    apply(*snapshot, state);
    return true;
}

} // namespace kestrevane
