/*
 * Finds the neighbouring panel by building the ring of items afresh on each call and taking a
 * wrapped index into it.
 */
#include "panels/PanelStep.h"

#include <algorithm>

namespace kestrevane {

ModuleID steppedPanel(const std::vector<ModuleID>& visible, ModuleID active, int step) {
    std::vector<ModuleID> items{ModuleID::app};
    items.insert(items.end(), visible.begin(), visible.end());
    const int count = static_cast<int>(items.size());
    const auto at = std::find(items.begin(), items.end(), active);
    if (at == items.end()) {
        return visible.empty() ? ModuleID::app : visible.front();
    }
    const int index = static_cast<int>(at - items.begin());
    // Adding count lifts a negative remainder: 3 items, index 0 and step -1 give -1, then 2.
    return items[static_cast<std::size_t>(((index + step) % count + count) % count)];
}

} // namespace kestrevane
