#pragma once
// Whether the X server shows a window now (map state "viewable"), asked with one round trip. Qt's
// own exposure flag can be false for a window that is on the screen; this is the server's answer.
#include <cstdint>
#include <optional>

namespace kestrevane::x11 {

// None without an X11 connection or when the window is unknown to the server.
std::optional<bool> isViewable(std::uint32_t window);

} // namespace kestrevane::x11
