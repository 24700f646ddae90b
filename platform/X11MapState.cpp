/*
 * Waits for the server's attributes reply; a missing connection, zero id or failed request gives
 * no value, which callers must tell apart from false.
 */
#include "platform/X11MapState.h"

#include "platform/X11Connection.h"

#include <cstdlib>
#include <memory>

namespace kestrevane::x11 {

std::optional<bool> isViewable(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) {
        return std::nullopt;
    }
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!reply) {
        return std::nullopt;
    }
    // A mapped window under an unmapped ancestor also gives false.
    return reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace kestrevane::x11
