#pragma once
// Measured content heights per module and width, each valid for 5 s on the monotonic clock.
#include "core/Clock.h"
#include "core/ModuleID.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace kestrevane {

class PanelHeightCache {
public:
    static constexpr double lifetimeSeconds = 5;

    explicit PanelHeightCache(std::shared_ptr<const Clock> clock = Clock::system());

    // The height stored for (module, width) while it is at most 5 s old; an older entry is dropped.
    std::optional<double> cachedHeight(ModuleID module, double width);
    void store(ModuleID module, double width, double height);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct MeasuredHeight {
        double height = 0;
        double measuredAt = 0; // monotonic seconds
    };
    // Widths are keyed so that 0 and -0 meet.
    using Key = std::pair<ModuleID, double>;
    static Key key(ModuleID module, double width) { return {module, width == 0 ? 0.0 : width}; }

    std::shared_ptr<const Clock> clock_;
    std::map<Key, MeasuredHeight> entries_;
};

} // namespace kestrevane
