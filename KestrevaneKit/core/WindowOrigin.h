#pragma once
// The saved origin of a window, in the state file as {"x": ..., "y": ...}.
#include "core/JsonValues.h"

#include <optional>

namespace kestrevane {

struct WindowOrigin {
    double x = 0;
    double y = 0;

    friend bool operator==(const WindowOrigin&, const WindowOrigin&) = default;

    // Both numbers are required.
    static std::optional<WindowOrigin> fromJson(const Json& value);
    // Nothing when either number is not finite (the window then has no saved origin).
    std::optional<Json> toJson() const;
};

} // namespace kestrevane
