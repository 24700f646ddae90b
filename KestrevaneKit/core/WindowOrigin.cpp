/*
 * Converts a window position to and from a JSON object, with an empty optional standing for no
 * usable origin in both directions.
 */
#include "core/WindowOrigin.h"

namespace kestrevane {

std::optional<WindowOrigin> WindowOrigin::fromJson(const Json& value) {
    auto x = json::readDouble(value, "x");
    auto y = json::readDouble(value, "y");
    if (!x || !y) {
        return std::nullopt;
    }
    return WindowOrigin{*x, *y};
}

std::optional<Json> WindowOrigin::toJson() const {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;
    }
    Json object = Json::object();
    object["x"] = x;
    object["y"] = y;
    return object;
}

} // namespace kestrevane
