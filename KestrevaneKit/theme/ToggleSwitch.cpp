/*
 * Draws an on/off switch whose knob slides between two ends. The button's checked state is the
 * truth; a change to it emits toggled, which updates the accessible description and calls
 * moveKnob. That method moves knob_ from 0 to 1 or back, at once or by animation, and paintEvent
 * derives both the knob's place and the track's colour from knob_.
 */
#include "theme/ToggleSwitch.h"

#include "theme/Motion.h"
#include "theme/ShadowPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

ToggleSwitch::ToggleSwitch(bool isOn, std::optional<QColor> onColor, const QString& label,
                           const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), onColor_(std::move(onColor)), environment_(environment) {
    setCheckable(true);
    setChecked(isOn);
    // The toggled handler is connected further down, so the initial state has to be set by hand
    // here and appears without animation.
    knob_ = isOn ? 1 : 0;
    setFixedSize(34, 20);
    setProperty("focusRingRadius", 10);
    setAccessibleName(label);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
        moveKnob(on);
    });
    setAccessibleDescription(isOn ? QStringLiteral("on") : QStringLiteral("off"));
}

void ToggleSwitch::setOn(bool on) { setChecked(on); }

void ToggleSwitch::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

// Follows the checked state and so gives the final colour at once, while paintEvent blends towards
// it.
QColor ToggleSwitch::trackColor() const {
    if (isChecked()) {
        return onColor_.value_or(environment_.theme.good);
    }
    return environment_.theme.switchTrackOff();
}

bool ToggleSwitch::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

void ToggleSwitch::moveKnob(bool on) {
    const double target = on ? 1 : 0;
    if (animation_) {
        animation_->stop();
        // Deleting also clears the QPointer. An animation that runs to its end deletes itself,
        // which leaves the pointer null for the next toggle.
        delete animation_;
    }
    if (environment_.reduceMotion || !isVisible()) {
        knob_ = target;
        update();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    // Starting from the current position lets a toggle in mid-slide turn back without a jump.
    animation->setStartValue(knob_);
    animation->setEndValue(target);
    animation->setDuration(Motion::toggle().durationMs);
    animation->setEasingCurve(Motion::toggle().curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob_ = value.toDouble();
        update();
    });
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, 34, 20), 10, 10); // radius 11 clamps to half the height
    // The track colour follows the knob while it moves.
    const QColor on = onColor_.value_or(environment_.theme.good);
    const QColor off = environment_.theme.switchTrackOff();
    // Blends each channel, alpha included: at knob_ 0.5 the track is halfway between the two
    // colours.
    const auto mix = [&](float a, float b) { return a + (b - a) * static_cast<float>(knob_); };
    const QColor colour = QColor::fromRgbF(mix(off.redF(), on.redF()), mix(off.greenF(), on.greenF()),
                                           mix(off.blueF(), on.blueF()), mix(off.alphaF(), on.alphaF()));
    painter.fillPath(track, colour);
    // Runs from 2 to 16; the knob is 16 wide, so at the far end it stops at 32 and leaves the same
    // margin of 2.
    const double x = 2 + knob_ * (34 - 20);
    QPainterPath knob;
    knob.addEllipse(QRectF(x, 2, 16, 16));
    paintShadowLayers(painter, knob, {ShadowLayer{QColor(0, 0, 0, 64), 1, 0, 0.5}});
    painter.fillPath(knob, Qt::white);
}

} // namespace kestrevane
