#pragma once
// The volume row's slider: a thin bar that follows a drag from where it is pressed, and answers a
// screen reader's or the keyboard's steps of a tenth; Home and End set it to silent and full. It shows what the panel gives it and only
// reports what the user does.
#include "nowplaying/SeekBar.h"

#include <QAbstractSlider>

#include <functional>

namespace kestrevane {

class VolumeSlider : public QAbstractSlider {
public:
    explicit VolumeSlider(QWidget* parent = nullptr);

    // Shows a volume in 0...1 without reporting it.
    void showVolume(double volume);
    void setLook(const SeekBarLook& look);

    std::function<void(double)> onDrag = [](double) {};
    std::function<void(double)> onDragEnd = [](double) {};
    // +1 or -1: a step from a screen reader or the keyboard.
    std::function<void(int)> onStep = [](int) {};
    // A volume in 0...1 set at once (Home, End).
    std::function<void(double)> onSet = [](double) {};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double share(double x) const;

    SeekBarLook look_;
    double shown_ = 0.5;
    bool showing_ = false;
    bool dragging_ = false;
    // The keyboard's Home or End: the value it brings is set as it is, not taken as a step.
    bool toEnd_ = false;
};

} // namespace kestrevane
