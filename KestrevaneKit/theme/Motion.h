#pragma once
// The shared animation curves and durations.
#include <QEasingCurve>

namespace kestrevane {

struct MotionSpec {
    QEasingCurve curve;
    int durationMs = 0;
};

namespace Motion {
// Overshooting pop: cubic curve (0.3, 1.45) (0.6, 1.0), 0.22 s.
const MotionSpec& pop();
// Meter fills: ease in and out, 0.5 s.
const MotionSpec& meter();
// Toggle switch: ease in and out, 0.18 s.
const MotionSpec& toggle();
// Press feedback: ease in and out, 0.15 s.
const MotionSpec& press();
// Cross-fades and fade-ins: ease out, 0.4 s.
const MotionSpec& fade();
} // namespace Motion

// The duration to animate with: 0 (jump) when reduce motion is on.
inline int motionDuration(const MotionSpec& spec, bool reduceMotion) { return reduceMotion ? 0 : spec.durationMs; }

} // namespace kestrevane
