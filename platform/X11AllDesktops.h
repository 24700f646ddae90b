#pragma once
// Puts a top-level window on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF): set on the window before
// it is mapped, and asked of the window manager once it is. Nothing without an X11 connection.
#include <cstdint>

namespace kestrevane::x11 {

void showOnAllDesktops(std::uint32_t window, bool mapped);

} // namespace kestrevane::x11
