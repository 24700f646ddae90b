#pragma once
// Shows a top-level widget and waits, at most five seconds, until it is the active window.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

namespace testsupport {

inline bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    const QDeadlineTimer deadline(5000);
    while (!window.isActiveWindow() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return window.isActiveWindow();
}

} // namespace testsupport
