#pragma once
// A clock the test moves by hand; the monotonic side optionally follows the real one.
#include "core/Clock.h"

#include <QElapsedTimer>
#include <atomic>

namespace testsupport {

class FakeClock : public kestrevane::Clock {
public:
    explicit FakeClock(double wallSeconds = 0, bool realMonotonic = false)
        : wall_(wallSeconds), realMonotonic_(realMonotonic) {
        elapsed_.start();
    }

    kestrevane::Date now() const override {
        // The wall clock moves with real time too, from wherever the test last set it.
        return kestrevane::Date::fromSecondsSinceReference(wall_.load() + (realMonotonic_ ? elapsedSeconds() : 0.0));
    }
    double monotonicSeconds() const override { return realMonotonic_ ? elapsedSeconds() : mono_.load(); }

    void setWall(double seconds) {
        wall_ = seconds - (realMonotonic_ ? elapsedSeconds() : 0.0);
    }
    void advanceMonotonic(double seconds) { mono_ = mono_.load() + seconds; }

private:
    double elapsedSeconds() const { return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9; }

    std::atomic<double> wall_;
    std::atomic<double> mono_{0};
    bool realMonotonic_;
    QElapsedTimer elapsed_;
};

} // namespace testsupport
