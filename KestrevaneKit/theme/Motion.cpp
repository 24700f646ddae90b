/*
 * Builds each shared curve and duration once, on the first call, in a function-local static, and
 * returns a reference that stays valid until the program ends.
 */
#include "theme/Motion.h"

#include <QPointF>

namespace kestrevane::Motion {

namespace {

MotionSpec easing(QEasingCurve::Type type, int ms) { return MotionSpec{QEasingCurve(type), ms}; }

} // namespace

const MotionSpec& pop() {
    static const MotionSpec spec = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // The control point at y = 1.45 carries the curve past 1 before it settles at (1, 1):
        // halfway along the segment y is 0.544 + 0.375 + 0.125 = 1.04.
        curve.addCubicBezierSegment(QPointF(0.3, 1.45), QPointF(0.6, 1.0), QPointF(1.0, 1.0));
        return MotionSpec{curve, 220};
    }();
    return spec;
}

const MotionSpec& meter() {
    static const MotionSpec spec = easing(QEasingCurve::InOutQuad, 500);
    return spec;
}

const MotionSpec& toggle() {
    static const MotionSpec spec = easing(QEasingCurve::InOutQuad, 180);
    return spec;
}

const MotionSpec& press() {
    static const MotionSpec spec = easing(QEasingCurve::InOutQuad, 150);
    return spec;
}

const MotionSpec& fade() {
    static const MotionSpec spec = easing(QEasingCurve::OutQuad, 400);
    return spec;
}

} // namespace kestrevane::Motion
