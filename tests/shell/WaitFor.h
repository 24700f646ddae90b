#pragma once
// Runs the event loop until a condition holds or the time limit passes; true when it held.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace shelltest {

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace shelltest
