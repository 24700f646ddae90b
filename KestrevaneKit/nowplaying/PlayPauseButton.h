#pragma once
// The round play/pause button and the two skip buttons of the Now Playing panel. The round one
// grows a little under the pointer and shrinks while pressed (without animation when motion is
// reduced); the skip buttons only show a rounded background under the pointer.
#include "nowplaying/NowPlayingGlyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace kestrevane {

// The scale of a pressable control: 0.94 while pressed, else the hover scale.
double pressScale(bool pressed, double hoverScale);

class PlayPauseButton : public QAbstractButton {
public:
    explicit PlayPauseButton(QWidget* parent = nullptr);
    void setPlaying(bool playing);
    bool isPlaying() const { return playing_; }
    void setColors(QColor text, QColor tile);
    void setReduceMotion(bool reduceMotion) { reduceMotion_ = reduceMotion; }
    double scale() const { return scale_; }
    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateScale();

    bool playing_ = false;
    bool hovering_ = false;
    bool reduceMotion_ = false;
    double scale_ = 1.0;
    QColor text_;
    QColor tile_;
    QVariantAnimation animation_;
};

class SideButton : public QAbstractButton {
public:
    SideButton(SkipDirection direction, QWidget* parent = nullptr);
    void setColors(QColor text, QColor tile);
    QSize sizeHint() const override { return {26, 23}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SkipDirection direction_;
    bool hovering_ = false;
    QColor text_;
    QColor tile_;
};

} // namespace kestrevane
