#include "platform/X11DockWindow.h"

#include "platform/X11Connection.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrevane::x11 {
namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// Sets `property` to the atoms that were interned (those that failed are left out); false when the
// property's own atom is missing.
bool setAtoms(xcb_connection_t* connection, xcb_window_t window, std::optional<xcb_atom_t> property,
              const std::vector<std::optional<xcb_atom_t>>& interned) {
    if (!property) {
        return false;
    }
    std::vector<xcb_atom_t> values;
    for (const auto& value : interned) {
        if (value) {
            values.push_back(*value);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, *property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
    return true;
}

bool setCardinals(xcb_connection_t* connection, xcb_window_t window, std::string_view property,
                  const std::uint32_t* values, std::uint32_t count) {
    const auto propertyAtom = atom(connection, property);
    if (!propertyAtom) {
        return false;
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, *propertyAtom, XCB_ATOM_CARDINAL, 32,
                        count, values);
    return true;
}

}  // namespace

StrutPartial topStrut(const QRect& frame) {
    StrutPartial strut;
    if (frame.isEmpty()) {
        return strut;
    }
    strut.values[2] = static_cast<std::uint32_t>(std::max(0, frame.y() + frame.height()));
    strut.values[8] = static_cast<std::uint32_t>(std::max(0, frame.x()));
    strut.values[9] = static_cast<std::uint32_t>(std::max(0, frame.x() + frame.width() - 1));
    return strut;
}

DockWindow::DockWindow(std::uintptr_t window) : window_(window) {}

bool DockWindow::available() const { return connection() != nullptr && window_ != 0; }

bool DockWindow::makeDock() {
    if (!available()) {
        return false;
    }
    auto* c = connection();
    const auto window = static_cast<xcb_window_t>(window_);
    // Every atom in one round trip.
    const auto found = atoms(c, {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_STATE",
                                 "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_DESKTOP"});
    bool ok = setAtoms(c, window, found[0], {found[1]});
    ok = setAtoms(c, window, found[2], {found[3], found[4], found[5], found[6]}) && ok;
    if (found[7]) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, *found[7], XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    } else {
        ok = false;
    }
    // Never take the keyboard: input hint false and no WM_TAKE_FOCUS in the protocols.
    // WM_HINTS is nine 32-bit fields; flags bit 0 (InputHint) makes the second one, input, count.
    const std::array<std::uint32_t, 9> hints = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(c);
    return ok;
}

bool DockWindow::reserveTop(const QRect& frame) {
    if (!available()) {
        return false;
    }
    auto* c = connection();
    const auto window = static_cast<xcb_window_t>(window_);
    const StrutPartial partial = topStrut(frame);
    bool ok = setCardinals(c, window, "_NET_WM_STRUT_PARTIAL", partial.values, 12);
    // The older four-value form for window managers that read only _NET_WM_STRUT.
    ok = setCardinals(c, window, "_NET_WM_STRUT", partial.values, 4) && ok;
    xcb_flush(c);
    return ok;
}

}  // namespace kestrevane::x11
