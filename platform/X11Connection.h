#pragma once
// The application's X11 connection, shared by everything that speaks X11 directly (the strip's dock
// window, the global key grab, root-window watches). Under any other Qt platform (offscreen in
// tests, Wayland without XWayland) there is no connection and callers report "not available".
#include <xcb/xcb.h>

#include <optional>
#include <string_view>
#include <vector>

namespace kestrevane::x11 {

// Qt's own connection when the application runs on the xcb platform; null otherwise.
xcb_connection_t* connection();

// The root window of the default screen; none without a connection.
std::optional<xcb_window_t> rootWindow(xcb_connection_t* connection);

// Interns an atom (created when missing); none when the request fails.
std::optional<xcb_atom_t> atom(xcb_connection_t* connection, std::string_view name);
// Interns several atoms in one round trip: every request is sent before the first reply is read.
// One entry per name, in order; none where that request failed.
std::vector<std::optional<xcb_atom_t>> atoms(xcb_connection_t* connection, const std::vector<std::string_view>& names);

}  // namespace kestrevane::x11
