#pragma once
// Runs the event loop until a condition holds, for tests whose work finishes on other threads.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace nowplayingtest {

// False when `done` still does not hold after `ms`.
template <typename Predicate>
bool waitFor(Predicate done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace nowplayingtest
