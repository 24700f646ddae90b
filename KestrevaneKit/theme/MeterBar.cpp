/*
 * Draws horizontal and vertical meter bars whose fill glides to a new value. A bar turns its
 * percentage into a fraction and gives it to its AnimatedFraction as the target; paintEvent then
 * draws whatever fraction is shown at that moment. AnimatedFraction either jumps to the target or
 * runs one animation towards it, and measures movement in half pixels to spare repaints. Colour
 * and environment changes bypass it and repaint directly.
 */
#include "theme/MeterBar.h"

#include "theme/ChartPainter.h"
#include "theme/Motion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrevane {

AnimatedFraction::AnimatedFraction(QWidget* owner) : QObject(owner), owner_(owner) {}

void AnimatedFraction::setTarget(double fraction, bool animate) {
    // Repeating the current target leaves a running animation alone instead of starting it over.
    if (started_ && fraction == target_) {
        return;
    }
    target_ = fraction;
    if (animation_) {
        // The animation was started with DeleteWhenStopped, so stop merely schedules its deletion;
        // the delete removes it at once. shown_ keeps the point it had reached, and the next move
        // starts from there.
        animation_->stop();
        delete animation_;
    }
    // Only a change the user can see animates; a hidden bar, or a move of less than half a pixel,
    // takes its value at once.
    if (!animate || !started_ || !owner_->isVisible() || std::abs(fraction - shown_) * extent() < 0.5) {
        // A fill whose end stays on the same half pixel looks the same: no repaint for it.
        const bool moves = !started_ || std::round(fraction * extent() * 2) != std::round(shown_ * extent() * 2);
        started_ = true;
        shown_ = fraction;
        // On a bar 200 long, going from 0.500 to 0.501 gives 200 half pixels both times, so
        // nothing is repainted although shown_ has changed.
        if (moves) {
            owner_->update();
        }
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(shown_);
    animation->setEndValue(fraction);
    animation->setDuration(Motion::meter().durationMs);
    animation->setEasingCurve(Motion::meter().curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Repaints only when the fill's end moves by half a pixel: a small change takes a few
        // frames, not one per animation step.
        const double before = shown_;
        shown_ = value.toDouble();
        // Arriving at target_ repaints even when the last step is shorter than half a pixel.
        if (std::round(before * extent() * 2) != std::round(shown_ * extent() * 2) || shown_ == target_) {
            owner_->update();
        }
    });
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The longer side stands for the direction of the fill: 80 for a bar of 80 x 6. It is read afresh
// on each use, so a resize during an animation counts.
double AnimatedFraction::extent() const { return std::max(owner_->width(), owner_->height()); }

bool AnimatedFraction::isAnimating() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

MeterBar::MeterBar(double height, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), fraction_(this), height_(height) {
    // A height of 5.5 takes a widget of 6, while paintEvent still draws 5.5 from the top.
    setFixedHeight(static_cast<int>(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    color_ = environment_.theme.accent;
    track_ = environment_.theme.tile;
    // Jumps to the starting value and marks the fraction as started; until that has happened no
    // change can animate.
    fraction_.setTarget(meterFraction(pct_), false);
}

void MeterBar::setPct(double pct) {
    pct_ = pct;
    fraction_.setTarget(meterFraction(pct), animated_ && !environment_.reduceMotion);
}

void MeterBar::setColors(const QColor& color, const QColor& track) {
    if (color == color_ && track == track_) {
        return;
    }
    color_ = color;
    track_ = track;
    update();
}

void MeterBar::setEnvironment(const ViewEnvironment& environment) {
    // color_ and track_ keep their values here; new theme colours come in through setColors.
    environment_ = environment;
    update();
}

QSize MeterBar::sizeHint() const { return QSize(80, static_cast<int>(std::ceil(height_))); }

void MeterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMeterBar(painter, QRectF(0, 0, width(), height_), fraction_.shown(), color_, track_);
}

VBar::VBar(double radius, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), fraction_(this), radius_(radius) {
    color_ = environment_.theme.accent;
    track_ = environment_.theme.tile;
    fraction_.setTarget(meterFraction(pct_), false);
}

void VBar::setPct(double pct) {
    pct_ = pct;
    // There is no switch for animation as in MeterBar; on the bar's side, reduce motion alone
    // decides.
    fraction_.setTarget(meterFraction(pct), !environment_.reduceMotion);
}

void VBar::setColors(const QColor& color, const QColor& track) {
    if (color == color_ && track == track_) {
        return;
    }
    color_ = color;
    track_ = track;
    update();
}

void VBar::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

void VBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole widget, whose size is left to the layout.
    paintVBar(painter, QRectF(rect()), fraction_.shown(), color_, track_, radius_);
}

} // namespace kestrevane
