/*
 * Turns a chosen dashboard shortcut into an X11 key grab and runs an action when the grabbed key
 * arrives. Registering replaces the previous grab; native events then pass through the filter to
 * the handler, which acts only while a grab is held.
 */
#include "shell/GlobalShortcut.h"

#include "core/Log.h"
#include "platform/X11Connection.h"
#include "platform/X11KeyGrab.h"

#include <QCoreApplication>

namespace kestrevane {

namespace {

std::optional<uint32_t> keysymOf(DashboardShortcut shortcut) {
    switch (shortcut) {
    case DashboardShortcut::off: return std::nullopt;
    case DashboardShortcut::controlOptionCommandS: return x11::keysym::s;
    case DashboardShortcut::controlOptionCommandD: return x11::keysym::d;
    case DashboardShortcut::controlOptionCommandM: return x11::keysym::m;
    }
    return std::nullopt;
}

}  // namespace

GlobalShortcut::GlobalShortcut(std::function<void()> action)
    : GlobalShortcut(std::move(action), x11::connection(), x11::rootWindow(x11::connection())) {
    // Only this constructor installs the event filter; an object built with the other one gets its
    // events through direct calls to handle().
    if (QCoreApplication::instance() != nullptr && x11::connection() != nullptr) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
}

GlobalShortcut::GlobalShortcut(std::function<void()> action, xcb_connection_t* connection,
                               std::optional<xcb_window_t> root)
    : action_(std::move(action)), grab_(std::make_unique<x11::KeyGrab>(connection, root)) {}

GlobalShortcut::~GlobalShortcut() {
    // The application object may already be gone at this point, so it is checked again before the
    // filter is removed.
    if (filterInstalled_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool GlobalShortcut::registerShortcut(DashboardShortcut shortcut) {
    // The old grab is released first, so choosing "off" or failing to get the new key leaves no
    // shortcut registered.
    grab_->release();
    isRegistered_ = false;
    const std::optional<uint32_t> keysym = keysymOf(shortcut);
    if (!keysym) {
        return false;
    }
    const x11::KeyGrab::Result result = grab_->grabControlAltSuper(*keysym);
    // Any result but a successful grab counts as unregistered; only a key held by another client
    // is logged.
    isRegistered_ = result == x11::KeyGrab::Result::grabbed;
    if (result == x11::KeyGrab::Result::heldByAnotherClient) {
        logLine(QStringLiteral("the dashboard shortcut is held by another application."));
    }
    return isRegistered_;
}

bool GlobalShortcut::handle(const xcb_generic_event_t* event) {
    if (!isRegistered_ || !grab_->matches(event)) {
        return false;
    }
    if (action_) {
        action_();
    }
    // A matching event is reported as handled even when no action is set, which keeps Qt from
    // processing it further.
    return true;
}

bool GlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    return handle(static_cast<const xcb_generic_event_t*>(message));
}

}  // namespace kestrevane
