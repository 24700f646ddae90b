/*
 * Drives Qt's animations from a precise timer that calls advance() on each timeout, with the time
 * read from a separate elapsed clock.
 */
#include "theme/AnimationFrameClock.h"

namespace kestrevane {

AnimationFrameClock::AnimationFrameClock(QObject* parent) : QAnimationDriver(parent) {
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(frameMs);
    connect(&frames_, &QTimer::timeout, this, [this] { advance(); });
    // Started once here and not in start(), so elapsed() keeps growing across stops.
    clock_.start();
}

qint64 AnimationFrameClock::elapsed() const { return clock_.elapsed(); }

void AnimationFrameClock::start() {
    QAnimationDriver::start();
    frames_.start();
}

void AnimationFrameClock::stop() {
    frames_.stop();
    QAnimationDriver::stop();
}

} // namespace kestrevane
