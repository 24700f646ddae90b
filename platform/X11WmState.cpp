/*
 * Finds out whether a window is shown or still managed, by combining three answers from the
 * server: its map state, its WM_STATE property and the owner of its screen's WM_S selection.
 * readWindowHold gathers them into a WindowHold, using wmStateOf to interpret the property, and
 * isHeld gives the verdict. These two work on plain values and need no connection.
 */
#include "platform/X11WmState.h"

#include "platform/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace kestrevane::x11 {

namespace {

template <typename T>
using HoldReply = std::unique_ptr<T, decltype(&std::free)>;

constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// The index of `root` among the server's screens (the n of WM_S<n>); none when it is not a root.
std::optional<int> screenOfRoot(xcb_connection_t* c, xcb_window_t root) {
    int index = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0;
         xcb_screen_next(&it), ++index) {
        if (it.data->root == root) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace

WmState wmStateOf(const std::optional<PropertyValue>& property, std::uint32_t wmStateAtom) {
    // The items are looked at only after type and format match, and front() needs a non-empty
    // list. Items of 3 and 0 give iconic.
    if (!property || property->format != 32 || property->type != wmStateAtom || property->items.empty()) {
        return WmState::withdrawn;
    }
    switch (property->items.front()) {
    case kNormalState:
        return WmState::normal;
    case kIconicState:
        return WmState::iconic;
    case kWithdrawnState:
    default:
        return WmState::withdrawn;
    }
}

// WM_STATE can outlive the window manager that wrote it, so Normal or Iconic counts only while one
// is running.
bool isHeld(const WindowHold& hold) {
    return hold.viewable || (hold.windowManagerRunning && hold.state != WmState::withdrawn);
}

std::optional<WindowHold> readWindowHold(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (c == nullptr || window == 0) {
        return std::nullopt;
    }
    // Each step's requests go out together: three round trips in all.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    // This waits for its own reply, which also sends the two requests queued above.
    const auto wmStateAtom = atom(c, "WM_STATE");
    const HoldReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    const HoldReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr),
                                                       &std::free);
    // Without these replies nothing can be said about the window, so no value is returned instead
    // of a default that would read as not held.
    if (!attributes || !geometry || !wmStateAtom) {
        return std::nullopt;
    }
    WindowHold hold;
    hold.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;

    // WM_STATE is two items (the state and an icon window).
    const auto propertyCookie = xcb_get_property(c, 0, window, *wmStateAtom, XCB_ATOM_ANY, 0, 2);
    // The root from the geometry reply tells which screen the window is on; the first screen gives
    // WM_S0.
    const std::optional<int> screen = screenOfRoot(c, geometry->root);
    const auto selection = screen ? atom(c, "WM_S" + std::to_string(*screen)) : std::nullopt;
    const HoldReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, propertyCookie, nullptr), &std::free);
    std::optional<PropertyValue> property;
    // Type None means that the window has no such property, which wmStateOf reads as withdrawn.
    if (reply && reply->type != XCB_ATOM_NONE) {
        property = PropertyValue{reply->type, reply->format, {}};
        if (reply->format == 32) {
            const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            // The length is in bytes, so 8 bytes make two items.
            property->items.assign(items, items + xcb_get_property_value_length(reply.get()) / 4);
        }
    }
    hold.state = wmStateOf(property, *wmStateAtom);

    // Without a selection atom or an owner, windowManagerRunning stays false and only viewable can
    // make the window held.
    if (selection) {
        const HoldReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, *selection), nullptr), &std::free);
        hold.windowManagerRunning = owner && owner->owner != XCB_WINDOW_NONE;
    }
    return hold;
}

}  // namespace kestrevane::x11
