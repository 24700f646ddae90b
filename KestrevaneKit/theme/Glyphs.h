/*
 * Declares small widgets that each show one glyph at a fixed size. The single-colour marks share
 * ColorGlyph, which keeps the colour and frame, and add just a frame size and a paintEvent. The
 * battery, equaliser and application mark have inputs of their own and derive from QWidget
 * directly. The last two also take a ViewEnvironment, which has to be passed on through
 * setEnvironment when it changes, because they keep a copy.
 */
#pragma once
// Fixed-size glyph views; each draws its mark centred in the widget.
#include "theme/ViewEnvironment.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

namespace kestrevane {

// A single-colour glyph on a fixed design frame.
class ColorGlyph : public QWidget {
    Q_OBJECT
public:
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return frame_; }

protected:
    // Protected because the base paints nothing itself; a subclass supplies the frame and the
    // drawing.
    ColorGlyph(QSize frame, const QColor& color, QWidget* parent);
    // Subclasses read this in paintEvent. Change it through setColor, which also requests the
    // repaint.
    QColor color_;

private:
    QSize frame_;
};

class ClaudeGlyph : public ColorGlyph {
    Q_OBJECT
public:
    // The frame equals the 12 x 12 grid of paintClaudeGlyph. The painter does not scale, so a
    // smaller frame would cut the strokes off.
    explicit ClaudeGlyph(const QColor& color, QWidget* parent = nullptr) : ColorGlyph(QSize(12, 12), color, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CodexGlyph : public ColorGlyph {
    Q_OBJECT
public:
    explicit CodexGlyph(const QColor& color, QWidget* parent = nullptr) : ColorGlyph(QSize(12, 12), color, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DashboardGlyph : public ColorGlyph {
    Q_OBJECT
public:
    explicit DashboardGlyph(const QColor& color, QWidget* parent = nullptr)
        : ColorGlyph(QSize(12, 12), color, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ThermometerGlyph : public ColorGlyph {
    Q_OBJECT
public:
    // Narrower than the other marks, to match the 10 x 12 grid the thermometer is drawn on.
    explicit ThermometerGlyph(const QColor& color, QWidget* parent = nullptr)
        : ColorGlyph(QSize(10, 12), color, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The size is settled at construction; charge and colour may change later, and each change
// repaints.
class BatteryGlyph : public QWidget {
    Q_OBJECT
public:
    BatteryGlyph(double charge, const QColor& color, double width, double height, QWidget* parent = nullptr);
    void setCharge(double charge);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // In percent and kept as given; limits and non-finite values are dealt with when the shape is
    // computed.
    double charge_;
    QColor color_;
    // Kept with its fraction for drawing; sizeHint rounds it up to whole pixels for the widget.
    double width_;
    double height_;
};

// The Now Playing equaliser: redraws at most five times a second while playing, never while
// paused or with reduce motion.
class EQGlyph : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    using Clock = std::function<double()>; // seconds since 2001-01-01 UTC

    // Without a clock the view uses the current time; a clock that returns a fixed value gives
    // repeatable bar heights.
    EQGlyph(const QColor& color, bool playing, const ViewEnvironment& environment, QWidget* parent = nullptr,
            Clock clock = {});
    void setPlaying(bool playing);
    void setColor(const QColor& color);
    void setEnvironment(const ViewEnvironment& environment) override;

    bool isTicking() const { return timer_.isActive(); }
    // Reads the clock on each call, so two calls while the bars move can differ.
    std::array<double, 3> barHeights() const;
    QSize sizeHint() const override { return QSize(12, 12); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTimer();

    QColor color_;
    bool playing_;
    ViewEnvironment environment_;
    // Not empty once the constructor has run.
    Clock clock_;
    QTimer timer_;
};

// The application's own mark, 15 x 15, with an accent glow that is stronger in the dark scheme.
class AppGlyph : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AppGlyph(const QColor& accent, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setAccent(const QColor& accent);
    void setEnvironment(const ViewEnvironment& environment) override;
    // Leaves 2 on each side of the 15 x 15 mark.
    QSize sizeHint() const override { return QSize(19, 19); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
