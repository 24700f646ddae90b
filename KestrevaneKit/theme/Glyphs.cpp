/*
 * Wraps the glyph painters in fixed-size widgets. A widget stores its inputs, a setter replaces
 * one and asks for a repaint, and paintEvent hands the stored values to the matching paint
 * function. The equaliser also owns a timer, but a tick carries no data: it requests a repaint,
 * and the bar heights are worked out from the clock at that moment. Whether the timer runs follows
 * from the playing flag and reduce motion, so the constructor and the setters of both go through
 * updateTimer.
 */
#include "theme/Glyphs.h"

#include "core/Date.h"
#include "theme/GlyphGeometry.h"
#include "theme/GlyphPainter.h"

#include <QPainter>
#include <cmath>

namespace kestrevane {

ColorGlyph::ColorGlyph(QSize frame, const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color), frame_(frame) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(frame);
}

void ColorGlyph::setColor(const QColor& color) {
    // Setting the same colour again costs no repaint.
    if (color != color_) {
        color_ = color;
        update();
    }
}

void ClaudeGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintClaudeGlyph(painter, QRectF(rect()), color_);
}

void CodexGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCodexGlyph(painter, QRectF(rect()), color_);
}

void DashboardGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDashboardGlyph(painter, QRectF(rect()), color_);
}

void ThermometerGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintThermometerGlyph(painter, QRectF(rect()), color_);
}

BatteryGlyph::BatteryGlyph(double charge, const QColor& color, double width, double height, QWidget* parent)
    : QWidget(parent), charge_(charge), color_(color), width_(width), height_(height) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The initialiser list has already set width_ and height_, which sizeHint reads. A glyph of
    // 22.5 x 11 gets a widget of 23 x 11.
    setFixedSize(sizeHint());
}

QSize BatteryGlyph::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(height_)));
}

void BatteryGlyph::setCharge(double charge) {
    charge_ = charge;
    update();
}

void BatteryGlyph::setColor(const QColor& color) {
    color_ = color;
    update();
}

void BatteryGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Passes the exact size, not the rounded widget size; the painter centres it, so 22.5 in a
    // width of 23 leaves 0.25 on either side.
    paintBatteryGlyph(painter, QRectF(rect()), charge_, color_, width_, height_);
}

EQGlyph::EQGlyph(const QColor& color, bool playing, const ViewEnvironment& environment, QWidget* parent, Clock clock)
    : QWidget(parent), color_(color), playing_(playing), environment_(environment), clock_(std::move(clock)) {
    // Calling an empty std::function throws, so the default must be in place before the first
    // paint.
    if (!clock_) {
        clock_ = [] { return Date::now().secondsSinceReference; };
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(12, 12);
    timer_.setInterval(200);
    // update has several overloads; qOverload picks the one without arguments.
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    updateTimer();
}

void EQGlyph::setPlaying(bool playing) {
    playing_ = playing;
    updateTimer();
    update();
}

void EQGlyph::setColor(const QColor& color) {
    color_ = color;
    update();
}

void EQGlyph::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateTimer();
    update();
}

void EQGlyph::updateTimer() {
    if (playing_ && !environment_.reduceMotion) {
        // Calling start on a running QTimer begins its interval anew, so without this check
        // frequent setter calls would keep putting off the next tick.
        if (!timer_.isActive()) {
            timer_.start();
        }
    } else {
        timer_.stop();
    }
}

std::array<double, 3> EQGlyph::barHeights() const {
    // The heights depend on the time, not on a count of ticks, so a late repaint shows the right
    // moment instead of slowing the motion.
    return eqBarHeights(playing_, environment_.reduceMotion, clock_());
}

void EQGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintEQGlyph(painter, QRectF(rect()), color_, barHeights());
}

AppGlyph::AppGlyph(const QColor& accent, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), accent_(accent), environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint()); // room for the glow around the 15 x 15 mark
}

void AppGlyph::setAccent(const QColor& accent) {
    accent_ = accent;
    update();
}

void AppGlyph::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

void AppGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintAppGlyph(painter, QRectF(rect()), accent_, environment_.isDark());
}

} // namespace kestrevane
