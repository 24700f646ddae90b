/*
 * Collects the edge reservations of the X clients and works out how much of a screen they leave
 * free. readClientStruts does all the X traffic: it gathers candidate windows, asks for both strut
 * properties of each and brings either form into the same twelve values. areaOutsideStruts is
 * plain arithmetic on that list and needs the root size returned with it, because right and bottom
 * reservations are measured from the far edges of the root, not of the screen.
 */
#include "platform/X11ClientStruts.h"

#include "platform/X11Connection.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace kestrevane::x11 {
namespace {

// xcb replies are malloc'ed and belong to the caller, so they are released with free; a null reply
// is never passed to the deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The order is that of the cardinals in _NET_WM_STRUT_PARTIAL, so copied values can be indexed
// directly. The first four are also the whole of _NET_WM_STRUT. Reordering the names would break
// both.
enum Field { left, right, top, bottom, leftStartY, leftEndY, rightStartY, rightEndY, topStartX, topEndX,
             bottomStartX, bottomEndX };

std::vector<xcb_window_t> windowList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList) {
    // The set merges the two sources, so a window that is both listed and a child of the root is
    // read once.
    std::set<xcb_window_t> windows;
    Reply<xcb_get_property_reply_t> listed(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr),
        &std::free);
    if (listed && listed->format == 32 && listed->type == XCB_ATOM_WINDOW) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(listed.get()));
        // The value length is in bytes: 12 bytes are 3 window ids.
        windows.insert(ids, ids + xcb_get_property_value_length(listed.get()) / 4);
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.insert(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return {windows.begin(), windows.end()};
}

// The cardinals of a property, at most `count`; empty when unset or of another shape.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The values are copied out because the reply's memory is freed on return.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The range's end is inclusive but `high` is exclusive. Against a screen from 1920 to 3840, the
// range 0 to 1919 misses and 1920 to 3839 crosses. A reversed range never crosses.
bool crosses(std::int64_t start, std::int64_t end, std::int64_t low, std::int64_t high) {
    return start <= end && start < high && end >= low;
}

}  // namespace

std::optional<ClientStruts> readClientStruts() {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    const auto root = rootWindow(c);
    const auto clientList = atom(c, "_NET_CLIENT_LIST");
    const auto partialAtom = atom(c, "_NET_WM_STRUT_PARTIAL");
    const auto strutAtom = atom(c, "_NET_WM_STRUT");
    if (!root || !clientList || !partialAtom || !strutAtom) {
        return std::nullopt;
    }
    ClientStruts result;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, *root), nullptr),
                                             &std::free);
    if (!geometry) {
        return std::nullopt;
    }
    result.root = QSize(geometry->width, geometry->height);

    const std::vector<xcb_window_t> windows = windowList(c, *root, *clientList);
    // Every request first, then every reply: one round trip for all windows.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    // cookies[i] belongs to windows[i], so the reply loop must walk both in the same order.
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.emplace_back(xcb_get_property(c, 0, window, *partialAtom, XCB_ATOM_CARDINAL, 0, 12),
                             xcb_get_property(c, 0, window, *strutAtom, XCB_ATOM_CARDINAL, 0, 4));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::vector<std::uint32_t> partial = cardinals(c, cookies[i].first);
        const std::vector<std::uint32_t> plain = cardinals(c, cookies[i].second);
        ClientStrut entry{windows[i], {}};
        // The partial form wins when both are set; a property of the wrong length counts as
        // absent.
        if (partial.size() == 12) {
            std::copy(partial.begin(), partial.end(), entry.strut.values);
        } else if (plain.size() == 4) {
            // The older form reserves along the whole edge.
            std::copy(plain.begin(), plain.end(), entry.strut.values);
            // The floor of 1 keeps the subtraction below from wrapping on a zero size. A root 1080
            // high gives an end of 1079, as the ends are inclusive.
            const auto width = static_cast<std::uint32_t>(std::max(1, result.root.width()));
            const auto height = static_cast<std::uint32_t>(std::max(1, result.root.height()));
            entry.strut.values[leftEndY] = entry.strut.values[rightEndY] = height - 1;
            entry.strut.values[topEndX] = entry.strut.values[bottomEndX] = width - 1;
        } else {
            continue;
        }
        result.struts.push_back(entry);
    }
    return result;
}

QRect areaOutsideStruts(const QRect& screen, QSize root, const std::vector<ClientStrut>& struts,
                        std::uint32_t ownWindow) {
    // Strut values are client-supplied 32-bit numbers up to 4294967295, so the edges are kept in
    // signed 64 bits, where the subtractions below cannot wrap.
    std::int64_t areaLeft = screen.left();
    std::int64_t areaTop = screen.top();
    std::int64_t areaRight = std::int64_t{screen.left()} + screen.width();   // exclusive
    std::int64_t areaBottom = std::int64_t{screen.top()} + screen.height(); // exclusive
    const std::int64_t screenRight = areaRight;
    const std::int64_t screenBottom = areaBottom;
    for (const ClientStrut& client : struts) {
        // Skipping its own reservation keeps a dock from being pushed away by the space it holds
        // itself.
        if (client.window == ownWindow) {
            continue;
        }
        const std::uint32_t* v = client.strut.values;
        if (v[top] > 0 && crosses(v[topStartX], v[topEndX], screen.left(), screenRight)) {
            // A top strut is counted from the root's upper edge and so is already a y coordinate.
            // A value of 32 moves a screen that starts at 0, but the maximum leaves one that
            // starts at 1080 alone.
            areaTop = std::max<std::int64_t>(areaTop, v[top]);
        }
        if (v[bottom] > 0 && crosses(v[bottomStartX], v[bottomEndX], screen.left(), screenRight)) {
            // With a root 2160 high, a bottom strut of 40 ends the area at 2120; a screen that
            // ends at 1080 keeps its own edge.
            areaBottom = std::min<std::int64_t>(areaBottom, std::int64_t{root.height()} - v[bottom]);
        }
        if (v[left] > 0 && crosses(v[leftStartY], v[leftEndY], screen.top(), screenBottom)) {
            areaLeft = std::max<std::int64_t>(areaLeft, v[left]);
        }
        if (v[right] > 0 && crosses(v[rightStartY], v[rightEndY], screen.top(), screenBottom)) {
            areaRight = std::min<std::int64_t>(areaRight, std::int64_t{root.width()} - v[right]);
        }
    }
    if (areaLeft >= areaRight || areaTop >= areaBottom) {
        return screen;
    }
    // Exclusive ends make the size a plain difference: a 1920x1080 root and screen with 32
    // reserved on top and 40 below give y 32 and height 1008.
    return QRect(static_cast<int>(areaLeft), static_cast<int>(areaTop), static_cast<int>(areaRight - areaLeft),
                 static_cast<int>(areaBottom - areaTop));
}

}  // namespace kestrevane::x11
