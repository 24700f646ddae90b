#pragma once
// Whether the window manager still holds one of our windows that the X server no longer shows.
// A window manager takes a window off the screen for its own reasons (another workspace shown, the
// window minimised) and keeps its WM_STATE property at Normal or Iconic while it manages it; when
// the window is withdrawn (another client unmapped it, or it was hidden) the property is removed or
// set to Withdrawn. Without a window manager nobody holds a window the server does not show.
//
// The rules read recorded property values in tests; `readWindowHold` asks the X server.
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrevane::x11 {

// ICCCM's WM_STATE: Withdrawn (0, or no property), Normal (1), Iconic (3).
enum class WmState { withdrawn, normal, iconic };

// A window property as the server returns it: its type, its format (8, 16 or 32 bits) and, for
// format 32, its items.
struct PropertyValue {
    std::uint32_t type = 0;
    std::uint8_t format = 0;
    std::vector<std::uint32_t> items;
};

// The state a WM_STATE property's value gives (`wmStateAtom` is the server's atom of that name,
// which is also the property's type). No property, a value of another type or format, an empty
// value or an unknown first item reads as withdrawn: only the window manager writes the property,
// and only in its own form.
WmState wmStateOf(const std::optional<PropertyValue>& property, std::uint32_t wmStateAtom);

// What the server says of a window.
struct WindowHold {
    bool viewable = false;               // mapped, and every ancestor mapped
    WmState state = WmState::withdrawn;  // its WM_STATE
    bool windowManagerRunning = false;   // a client owns the screen's WM_S<n> selection
};

// Shown by the server, or held off the screen by a running window manager (Normal or Iconic).
bool isHeld(const WindowHold& hold);

// The server's answer for `window`; none without an X11 connection or when the window is unknown.
std::optional<WindowHold> readWindowHold(std::uint32_t window);

}  // namespace kestrevane::x11
