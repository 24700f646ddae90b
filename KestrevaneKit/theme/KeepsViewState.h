#pragma once
// A view whose window may be freed while hidden and built again when shown: it hands out what the
// user sees of its own state (a tab, a range, a scroll position) and takes it back when rebuilt,
// so the window comes back as it was left.
#include <any>

namespace kestrevane {

class KeepsViewState {
public:
    virtual ~KeepsViewState() = default;
    // What a rebuilt view needs to look as this one does now.
    virtual std::any keptViewState() const = 0;
    // Takes back what keptViewState gave (of this view's own type; anything else is ignored).
    // Called on a freshly built view before it is shown.
    virtual void restoreViewState(const std::any& kept) = 0;
};

} // namespace kestrevane
