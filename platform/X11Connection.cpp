/*
 * Gives access to the X11 connection that Qt already holds, and to the root window and atoms
 * reached through it. A missing connection passes through as null or empty results, so callers can
 * do all their lookups first and test them together. The connection stays Qt's and must not be
 * closed by callers.
 */
#include "platform/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace kestrevane::x11 {

xcb_connection_t* connection() {
    auto* app = qGuiApp;
    // Without an application object, or on another platform such as Wayland, there is no X11
    // connection to hand out.
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native != nullptr ? native->connection() : nullptr;
}

std::optional<xcb_window_t> rootWindow(xcb_connection_t* connection) {
    if (connection == nullptr) {
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (it.rem == 0) {
        return std::nullopt;
    }
    // Only the first screen of the display is considered.
    return it.data->root;
}

std::optional<xcb_atom_t> atom(xcb_connection_t* connection, std::string_view name) {
    // The result has one entry per name even without a connection, so front() is valid.
    return atoms(connection, {name}).front();
}

std::vector<std::optional<xcb_atom_t>> atoms(xcb_connection_t* connection, const std::vector<std::string_view>& names) {
    std::vector<std::optional<xcb_atom_t>> found(names.size());
    if (connection == nullptr) {
        return found;
    }
    // No request for an empty name: the server would answer it with an error.
    std::vector<std::optional<xcb_intern_atom_cookie_t>> cookies;
    cookies.reserve(names.size());
    for (const std::string_view name : names) {
        cookies.push_back(name.empty() ? std::nullopt
                                       : std::optional(xcb_intern_atom(connection, 0,
                                                                       static_cast<uint16_t>(name.size()), name.data())));
    }
    // All requests are already sent, so the names share one round trip, and found[i] always
    // answers names[i]. A failed lookup leaves its own entry empty.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!cookies[i]) {
            continue;
        }
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, *cookies[i], nullptr), &std::free);
        if (reply && reply->atom != XCB_ATOM_NONE) {
            found[i] = reply->atom;
        }
    }
    return found;
}

}  // namespace kestrevane::x11
