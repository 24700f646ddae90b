#pragma once
// Makes one of our top-level windows a desktop dock on X11: window type _NET_WM_WINDOW_TYPE_DOCK,
// on every desktop, above other windows, out of the task bar and pager, never given the keyboard
// focus, and reserving its strip of the top edge with _NET_WM_STRUT_PARTIAL. Without an X11
// connection (offscreen tests, Wayland without XWayland) every call reports "not available".
#include <QRect>

#include <cstdint>

namespace kestrevane::x11 {

class DockWindow {
public:
    // `window` is the native id of a created but not necessarily mapped top-level window.
    explicit DockWindow(std::uintptr_t window);

    // Whether the X11 layer can reach the window at all.
    bool available() const;

    // Window type, desktops, state and input hints. Best before the window is mapped, so the
    // window manager sees them when it first manages it. False when not available.
    bool makeDock();

    // Reserves the rows from the top of the root window down to `frame`'s bottom edge over
    // `frame`'s columns (global, physical pixels). An empty frame clears the reservation.
    bool reserveTop(const QRect& frame);

private:
    std::uintptr_t window_ = 0;
};

// The twelve values of _NET_WM_STRUT_PARTIAL that reserve `frame` at the top of the root window:
// left, right, top, bottom, then the start and end of each edge's range. Empty frame: all zero.
struct StrutPartial {
    std::uint32_t values[12] = {};
};
StrutPartial topStrut(const QRect& frame);

}  // namespace kestrevane::x11
