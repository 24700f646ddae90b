/*
 * Turns property changes on the root window into Qt signals. The constructor interns the atoms,
 * adds property changes to the root's event mask and installs the object as a native event filter;
 * from then on the filter compares each notification's atom with the stored ones. The event
 * carries no value, so the active window and the desktop are read back from the server with a
 * blocking request. A root_ of zero means that the setup did not happen, and the filter then
 * ignores every event.
 */
#include "platform/X11RootPropertyWatch.h"

#include "platform/X11Connection.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace kestrevane {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

X11RootPropertyWatch::X11RootPropertyWatch(QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = x11::connection();
    const auto root = x11::rootWindow(connection);
    const auto named = x11::atoms(connection, {"_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP", "_NET_WM_PID",
                                               "_NET_CLIENT_LIST"});
    const auto& active = named[0];
    const auto& desktop = named[1];
    const auto& pid = named[2];
    const auto& clientList = named[3];
    // All or nothing: if the root or one atom is missing, root_ stays zero, no filter is installed
    // and the destructor has nothing to remove.
    if (!root || !active || !desktop || !pid || !clientList) {
        return;
    }
    root_ = *root;
    activeAtom_ = *active;
    desktopAtom_ = *desktop;
    pidAtom_ = *pid;
    clientListAtom_ = *clientList;
    // Add property changes to what this client already selects on the root window (Qt selects
    // there too, and a plain change would replace its mask).
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root_), nullptr), &std::free);
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    // Read after the event selection, so that a later desktop change is announced and can be
    // compared with this value.
    desktop_ = readCardinal(root_, desktopAtom_, XCB_ATOM_CARDINAL);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RootPropertyWatch::~X11RootPropertyWatch() {
    // The application object may already be gone when this is destroyed.
    if (root_ != 0 && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

// Reads the first 32-bit item of a property. An absent property comes back with type None, so it
// fails the type test and gives no value.
std::optional<std::uint32_t> X11RootPropertyWatch::readCardinal(std::uint32_t window, std::uint32_t property,
                                                                std::uint32_t type) const {
    xcb_connection_t* connection = x11::connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

void X11RootPropertyWatch::activeWindowChanged() {
    const auto window = readCardinal(root_, activeAtom_, XCB_ATOM_WINDOW);
    // Zero means that no window is active, for instance between two activations.
    if (!window || *window == 0) {
        return;
    }
    const auto pid = readCardinal(*window, pidAtom_, XCB_ATOM_CARDINAL);
    if (!pid || *pid != static_cast<std::uint32_t>(::getpid())) {
        emit otherApplicationActivated();
    }
}

bool X11RootPropertyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (root_ == 0 || eventType != "xcb_generic_event_t") {
        return false;
    }
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it lets those count as well.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
    if (notify->window != root_) {
        return false;
    }
    if (notify->atom == activeAtom_) {
        activeWindowChanged();
    } else if (notify->atom == desktopAtom_) {
        const auto desktop = readCardinal(root_, desktopAtom_, XCB_ATOM_CARDINAL);
        // Rewriting the property with the same number emits nothing. A property that disappears
        // also differs from a stored number and is reported.
        if (desktop != desktop_) {
            desktop_ = desktop;
            emit currentDesktopChanged();
        }
    } else if (notify->atom == clientListAtom_) {
        emit clientListChanged();
    }
    // The event is never consumed, so Qt still handles it.
    return false;
}

} // namespace kestrevane
