/*
 * Two thin widgets that hold a chart spec and hand it, with their full rectangle, to the chart
 * painting functions on each paint event.
 */
#include "theme/Sparkline.h"

#include <QPainter>

namespace kestrevane {

Sparkline::Sparkline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void Sparkline::setSpec(const SparklineSpec& spec) {
    // An equal spec returns early, so callers can set it on every data update without causing
    // needless repaints.
    if (spec == spec_) {
        return;
    }
    spec_ = spec;
    update();
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSparkline(painter, QRectF(rect()), spec_);
}

SparklineLine::SparklineLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void SparklineLine::setSpec(const SparklineLineSpec& spec) {
    if (spec == spec_) {
        return;
    }
    spec_ = spec;
    update();
}

void SparklineLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSparklineLine(painter, QRectF(rect()), spec_);
}

} // namespace kestrevane
