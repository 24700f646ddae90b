// The app's animation clock: 30 frames a second while an animation runs.
#include "theme/AnimationFrameClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace kestrevane;

TEST(AnimationFrameClock, StepsAnAnimationAtThirtyFramesASecondToItsEnd) {
    AnimationFrameClock clock;
    clock.install();
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(330);
    int frames = 0;
    QObject::connect(&animation, &QVariantAnimation::valueChanged, [&frames] { ++frames; });
    animation.start();
    QElapsedTimer waited;
    waited.start();
    while (animation.state() == QAbstractAnimation::Running && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    clock.uninstall();
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(animation.currentValue().toDouble(), 1.0);
    // Qt's own clock would give about 20 frames; a slow machine only gives fewer.
    EXPECT_GE(frames, 2);
    EXPECT_LE(frames, 12);
}
