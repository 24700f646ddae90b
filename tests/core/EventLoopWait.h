#pragma once
// Runs the event loop while waiting, and counts signals.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <functional>

namespace testsupport {

// Processes events for `ms` milliseconds.
inline void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Processes events until `done` holds or `ms` ran out; the final value of `done`.
inline bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Counts the emissions of one signal.
class SignalCounter {
public:
    template <typename Object, typename Signal>
    SignalCounter(Object* object, Signal signal) {
        connection_ = QObject::connect(object, signal, [this] { ++count_; });
    }
    ~SignalCounter() { QObject::disconnect(connection_); }
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;

    int count() const { return count_; }
    int take() {
        int n = count_;
        count_ = 0;
        return n;
    }

private:
    QMetaObject::Connection connection_;
    int count_ = 0;
};

} // namespace testsupport
