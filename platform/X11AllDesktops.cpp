/*
 * Writes the desktop property on the window and, once it is mapped, also sends a request to the
 * root window, since a window manager takes desktop changes of windows it already manages as
 * client messages.
 */
#include "platform/X11AllDesktops.h"

#include "platform/X11Connection.h"

namespace kestrevane::x11 {

void showOnAllDesktops(std::uint32_t window, bool mapped) {
    xcb_connection_t* c = connection();
    const auto root = rootWindow(c);
    const auto desktop = atom(c, "_NET_WM_DESKTOP");
    if (!root || !desktop || window == 0) {
        return;
    }
    const std::uint32_t all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, *desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    if (mapped) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = *desktop;
        message.data.data32[0] = all;
        message.data.data32[1] = 2; // source: a pager or other direct user action
        // These masks deliver the event to the window manager, which holds the redirect on the
        // root.
        xcb_send_event(c, 0, *root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // xcb buffers requests, so without a flush they could wait indefinitely.
    xcb_flush(c);
}

} // namespace kestrevane::x11
