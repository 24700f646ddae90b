/*
 * Picks up XInput2 raw button presses from the X11 root window and turns native events into Qt
 * signals. The constructor looks up the extension's opcode and hooks into the application's native
 * event stream, while start() and stop() switch the selection on the server. The filter then sorts
 * what arrives: presses for the application's own windows are reported and passed on, raw presses
 * are reported and consumed. A zero opcode_ means setup returned early, so no filter is installed
 * and start() does nothing.
 */
#include "platform/XInput2ButtonWatch.h"

#include "platform/X11Connection.h"

#include <QCoreApplication>

#include <xcb/xinput.h>

namespace kestrevane {

XInput2ButtonWatch::XInput2ButtonWatch(QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = x11::connection();
    if (connection == nullptr) {
        return;
    }
    // The reply belongs to xcb's cache and must not be freed. The first call may wait for the
    // server's answer.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (extension == nullptr || extension->present == 0) {
        return;
    }
    // Qt has already agreed an XInput2 version on this connection; raw events need only 2.0.
    opcode_ = extension->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XInput2ButtonWatch::~XInput2ButtonWatch() {
    stop();
    if (opcode_ != 0 && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void XInput2ButtonWatch::start() {
    if (!watching_ && isAvailable()) {
        select(true);
        watching_ = true;
    }
}

void XInput2ButtonWatch::stop() {
    if (watching_) {
        select(false);
        watching_ = false;
    }
}

// Selecting replaces this client's earlier mask for the same window and device, so a mask of 0
// ends the raw events.
void XInput2ButtonWatch::select(bool on) {
    xcb_connection_t* connection = x11::connection();
    const auto root = x11::rootWindow(connection);
    if (!root) {
        return;
    }
    // The request reads the mask words straight after the header; mask_len 1 announces this one
    // 32-bit word.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_input_xi_select_events(connection, *root, 1, &selection.head);
    // xcb only queues requests; without the flush the change could wait until something else is
    // sent.
    xcb_flush(connection);
}

bool XInput2ButtonWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!watching_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, so it is dropped before comparing types.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS) {
        emit windowPressed(reinterpret_cast<xcb_button_press_event_t*>(event)->time);
        return false;
    }
    if (type != XCB_GE_GENERIC) {
        return false;
    }
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    // Other extensions send generic events too, and their event_type numbers may overlap with
    // XInput2's.
    if (generic->extension != opcode_) {
        return false;
    }
    if (generic->event_type == XCB_INPUT_BUTTON_PRESS) {
        // The press of one of our windows, as Qt selects it; Qt handles it after this.
        emit windowPressed(reinterpret_cast<xcb_input_button_press_event_t*>(event)->time);
        return false;
    }
    if (generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) {
        return false;
    }
    const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
    emit buttonPressed(static_cast<int>(raw->detail), raw->time);
    return true; // nobody else in the application selects raw events
}

} // namespace kestrevane
