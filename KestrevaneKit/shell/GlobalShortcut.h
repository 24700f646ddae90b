#pragma once
// The one system-wide shortcut that opens and closes the dashboard: Ctrl+Alt+Super with S, D or M,
// or none. It is a key grab on the X11 root window; the application's native event filter runs
// the action only for a real press of exactly the grabbed combination.
#include "core/DashboardShortcut.h"

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

namespace kestrevane {

namespace x11 {
class KeyGrab;
}

class GlobalShortcut : public QAbstractNativeEventFilter {
public:
    // Uses the application's own X11 connection; without one (offscreen, Wayland) nothing can be
    // registered.
    explicit GlobalShortcut(std::function<void()> action);
    // A given connection (tests use a second connection to the same server).
    GlobalShortcut(std::function<void()> action, xcb_connection_t* connection, std::optional<xcb_window_t> root);
    ~GlobalShortcut() override;
    GlobalShortcut(const GlobalShortcut&) = delete;
    GlobalShortcut& operator=(const GlobalShortcut&) = delete;

    // Releases the current grab, then grabs `shortcut`; false for off or when the grab failed
    // (another application holds the combination, or there is no X server).
    bool registerShortcut(DashboardShortcut shortcut);
    bool isRegistered() const { return isRegistered_; }

    // Runs the action when `event` is a press of the registered combination; true then (the
    // event is consumed).
    bool handle(const xcb_generic_event_t* event);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> action_;
    std::unique_ptr<x11::KeyGrab> grab_;
    bool isRegistered_ = false;
    bool filterInstalled_ = false;
};

}  // namespace kestrevane
