/*
 * Keeps heights in a map and judges age only on lookup, so an expired entry still counts in size()
 * until it is looked up, stored again or cleared.
 */
#include "panels/PanelHeightCache.h"

namespace kestrevane {

PanelHeightCache::PanelHeightCache(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

std::optional<double> PanelHeightCache::cachedHeight(ModuleID module, double width) {
    const auto it = entries_.find(key(module, width));
    if (it == entries_.end()) {
        return std::nullopt;
    }
    if (clock_->monotonicSeconds() - it->second.measuredAt <= lifetimeSeconds) {
        return it->second.height;
    }
    entries_.erase(it);
    return std::nullopt;
}

void PanelHeightCache::store(ModuleID module, double width, double height) {
    // Storing again replaces the height and restarts its lifetime.
    entries_[key(module, width)] = {height, clock_->monotonicSeconds()};
}

} // namespace kestrevane
