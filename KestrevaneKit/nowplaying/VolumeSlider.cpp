/*
 * Turns mouse drags and slider actions into callbacks for the owner. A drag goes straight from the
 * pointer position to onDrag and onDragEnd and leaves the slider's own value alone, while keys and
 * other slider actions arrive as a value change and become onStep or onSet. The painted volume
 * changes in showVolume alone, so the owner has to call it back for the bar to move.
 */
#include "nowplaying/VolumeSlider.h"

#include "nowplaying/NowPlayingPanelRules.h"
#include "nowplaying/NowPlayingTexts.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace kestrevane {

VolumeSlider::VolumeSlider(QWidget* parent) : QAbstractSlider(parent) {
    setOrientation(Qt::Horizontal);
    setRange(0, 100);
    setSingleStep(10);
    setPageStep(10);
    setFixedHeight(14);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QString::fromUtf8(nowplayingtexts::volume));
    look_.trackHeight = 4;
    look_.radius = 2;
    look_.vPad = 5;
    // Told before the value it brings.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        toEnd_ = action == QAbstractSlider::SliderToMinimum || action == QAbstractSlider::SliderToMaximum;
    });
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
        // Cleared before the early return, so the mark serves one value change at most.
        const bool toEnd = std::exchange(toEnd_, false);
        if (showing_ || dragging_) {
            return;
        }
        if (toEnd) {
            onSet(value / 100.0);
            return;
        }
        // Compared with the volume last shown, not the slider's previous value: with 50 shown, 60
        // reports +1 and 40 reports -1.
        const int before = nowplayingpanel::volumePercent(shown_);
        if (value != before) {
            onStep(value > before ? 1 : -1);
        }
    });
}

void VolumeSlider::showVolume(double volume) {
    shown_ = volume;
    // setValue emits valueChanged before it returns; the flag keeps that from being reported as
    // the user's step.
    showing_ = true;
    setValue(nowplayingpanel::volumePercent(volume));
    showing_ = false;
    setAccessibleDescription(QString::fromUtf8(nowplayingtexts::percent).arg(nowplayingpanel::volumePercent(volume)));
    update();
}

void VolumeSlider::setLook(const SeekBarLook& look) {
    look_ = look;
    update();
}

// Not clamped: at 120 wide, x 30 gives 0.25, but a drag past the right edge gives more than 1 and
// one past the left edge a negative share.
double VolumeSlider::share(double x) const { return width() > 0 ? x / width() : 0; }

void VolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSeekBar(painter, QRectF(0, (height() - (look_.trackHeight + 2 * look_.vPad)) / 2, width(),
                                 look_.trackHeight + 2 * look_.vPad),
                 shown_, look_);
}

void VolumeSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || width() <= 0) {
        return;
    }
    dragging_ = true;
    onDrag(share(event->position().x()));
}

void VolumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && width() > 0) {
        onDrag(share(event->position().x()));
    }
}

void VolumeSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && width() > 0) {
        dragging_ = false;
        onDragEnd(share(event->position().x()));
    }
}

} // namespace kestrevane
