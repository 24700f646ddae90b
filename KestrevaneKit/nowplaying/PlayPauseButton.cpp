/*
 * Draws two kinds of media button by hand: a round play/pause button that grows and shrinks, and a
 * smaller skip button whose tile appears on hover. Mouse events update the hover state and lead to
 * a repaint, while clicking itself is left to QAbstractButton. In the round button they pass
 * through updateScale(), which moves scale_ to its target by animation or at once. The icon
 * follows setPlaying(), not the click, so the owner has to report the new state.
 */
#include "nowplaying/PlayPauseButton.h"

#include "nowplaying/NowPlayingTexts.h"

#include <QEnterEvent>
#include <QPainter>

namespace kestrevane {

// Pressing wins over hovering: the 38-wide circle shrinks to about 35.7 when held, even with the
// pointer over it.
double pressScale(bool pressed, double hoverScale) { return pressed ? 0.94 : hoverScale; }

PlayPauseButton::PlayPauseButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(38, 38);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromUtf8(nowplayingtexts::play));
    animation_.setDuration(150);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step stores the scale and repaints, so scale_ is the size currently on screen
    // even halfway through.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
}

void PlayPauseButton::setPlaying(bool playing) {
    if (playing != playing_) {
        playing_ = playing;
        // The name states what a click will do, so it reads as pause while something is playing.
        setAccessibleName(QString::fromUtf8(playing ? nowplayingtexts::pause : nowplayingtexts::play));
        update();
    }
}

void PlayPauseButton::setColors(QColor text, QColor tile) {
    text_ = text;
    tile_ = tile;
    update();
}

// Starts from the current scale_, so leaving or releasing halfway through turns the movement
// around without a jump. With reduced motion the target is applied directly.
void PlayPauseButton::updateScale() {
    const double target = pressScale(isDown(), hovering_ ? 1.08 : 1.0);
    animation_.stop();
    if (reduceMotion_) {
        scale_ = target;
        update();
        return;
    }
    animation_.setStartValue(scale_);
    animation_.setEndValue(target);
    animation_.start();
}

void PlayPauseButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    updateScale();
    QAbstractButton::enterEvent(event);
}

void PlayPauseButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    updateScale();
    QAbstractButton::leaveEvent(event);
}

void PlayPauseButton::mousePressEvent(QMouseEvent* event) {
    // The base class goes first because it updates isDown(), which updateScale() reads. In the
    // opposite order the button would animate towards its previous state; the same holds for the
    // release.
    QAbstractButton::mousePressEvent(event);
    updateScale();
}

void PlayPauseButton::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    updateScale();
}

void PlayPauseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Converted to QRectF first: the centre is then (19, 19), while the integer QRect would give
    // (18, 18) and set the icon off centre.
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin and back makes the scaling work around the middle instead of
    // the top-left corner.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    painter.setBrush(hovering_ ? QColor::fromRgbF(128 / 255.0, 128 / 255.0, 145 / 255.0, 0.28) : tile_);
    painter.drawEllipse(QRectF(0, 0, 38, 38));
    painter.setBrush(text_);
    if (playing_) {
        // The bars span x 13 to 17 and 21 to 25, a gap of 4 around the centre.
        painter.drawRoundedRect(QRectF(centre.x() - 6, centre.y() - 6.5, 4, 13), 2, 2);
        painter.drawRoundedRect(QRectF(centre.x() + 2, centre.y() - 6.5, 4, 13), 2, 2);
    } else {
        // Sits 2 to the right of an exactly centred box, spanning x 15 to 27.
        painter.drawPath(playTriangle(QRectF(centre.x() - 6 + 2, centre.y() - 7, 12, 14)));
    }
}

SideButton::SideButton(SkipDirection direction, QWidget* parent) : QAbstractButton(parent), direction_(direction) {
    setFixedSize(26, 23);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(
        QString::fromUtf8(direction == SkipDirection::next ? nowplayingtexts::next : nowplayingtexts::previous));
}

void SideButton::setColors(QColor text, QColor tile) {
    text_ = text;
    tile_ = tile;
    update();
}

void SideButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SideButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SideButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (hovering_) {
        painter.setBrush(tile_);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    painter.setBrush(text_);
    // The icon's box leaves a margin of 6 on each side of the fixed 26 by 23 button, so the two
    // sizes have to change together.
    painter.drawPath(skipShape(direction_, QRectF(6, 6, 14, 11)));
}

} // namespace kestrevane
