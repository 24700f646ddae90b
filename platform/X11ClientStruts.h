#pragma once
// The edge reservations that the desktop's other clients hold (desktop panels, docks): their
// _NET_WM_STRUT_PARTIAL, or the older _NET_WM_STRUT over whole edges. Read from the windows the
// window manager lists in _NET_CLIENT_LIST and the root's own children (no window manager). All in
// the root window's physical pixels.
#include "platform/X11DockWindow.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrevane::x11 {

struct ClientStrut {
    std::uint32_t window = 0;
    StrutPartial strut;
};

struct ClientStruts {
    QSize root;
    std::vector<ClientStrut> struts;
};

// Every client's reservation, `ownWindow`'s too; none without an X11 connection.
std::optional<ClientStruts> readClientStruts();

// The part of `screen` that the reservations of every window but `ownWindow` leave free: a
// reservation counts where its range crosses the screen. Reservations that together would leave
// nothing of the screen leave the whole screen.
QRect areaOutsideStruts(const QRect& screen, QSize root, const std::vector<ClientStrut>& struts,
                        std::uint32_t ownWindow);

}  // namespace kestrevane::x11
