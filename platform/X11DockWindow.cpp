#include "platform/X11DockWindow.h"

#include "platform/X11Connection.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace kestrevane::x11 {
namespace {

constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

bool setAtoms(xcb_connection_t* connection, xcb_window_t window, std::string_view property,
              const std::vector<std::string_view>& names) {
    const auto propertyAtom = atom(connection, property);
    if (!propertyAtom) {
        return false;
    }
    std::vector<xcb_atom_t> values;
    for (const auto name : names) {
        if (const auto value = atom(connection, name)) {
            values.push_back(*value);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, *propertyAtom, XCB_ATOM_ATOM, 32,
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
    bool ok = setAtoms(c, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    ok = setAtoms(c, window, "_NET_WM_STATE",
                  {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                   "_NET_WM_STATE_SKIP_PAGER"}) && ok;
    ok = setCardinals(c, window, "_NET_WM_DESKTOP", &allDesktops, 1) && ok;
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
