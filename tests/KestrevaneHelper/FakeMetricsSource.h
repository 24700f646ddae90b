#pragma once
// A metrics source that records how the helper drives it.
#include "HelperClock.h"
#include "UnavailableMetricsSource.h"

#include "contract/MetricsSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QThread>
#include <functional>

namespace helpertest {

class FakeMetricsSource : public kestrevane::MetricsSource {
public:
    int samples = 0;
    int stops = 0;
    int releases = 0;
    QList<double> sampleTimes;
    QList<kestrevane::HelperCommand> commands;
    // Shapes each sample; the sample count so far is passed along.
    std::function<void(kestrevane::HelperMetrics&, int)> shape;

    kestrevane::HelperMetrics sample(double now) override {
        ++samples;
        sampleTimes.append(now);
        kestrevane::HelperMetrics metrics = kestrevane::UnavailableMetricsSource().sample(now);
        metrics.disk.iops = samples;
        if (shape) {
            shape(metrics, samples);
        }
        return metrics;
    }
    kestrevane::HelperCommandResponse perform(const kestrevane::HelperCommand& command) override {
        commands.append(command);
        return {true, std::nullopt};
    }
    void releaseMediaInterest() override { ++releases; }
    void stop() override { ++stops; }
};

// A clock the test moves by hand.
struct ManualClock {
    double monotonic = 1000;
    double wall = 1'700'000'000;

    kestrevane::HelperClock clock() {
        return kestrevane::HelperClock{[this] { return monotonic; }, [this] { return wall; }};
    }
};

// Runs the event loop until `done` holds or `timeoutMs` passes.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace helpertest
