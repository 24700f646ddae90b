#pragma once
// Shared bits of the hardware sampler tests: fixture machines, a hand-driven clock and a wait
// for results coming back from worker threads.
#include "core/Clock.h"
#include "platform/MachineFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace testsupport {

class ManualClock : public kestrevane::Clock {
public:
    kestrevane::Date now() const override { return kestrevane::Date::fromSecondsSinceReference(wall); }
    double monotonicSeconds() const override { return monotonic; }
    void advance(double seconds)
    {
        wall += seconds;
        monotonic += seconds;
    }
    double wall = 700000000;
    double monotonic = 1000;
};

// Processes events until `done` holds or 5 s pass; true when it held.
inline bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace testsupport
