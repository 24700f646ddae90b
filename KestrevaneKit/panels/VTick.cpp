#include "panels/VTick.h"

#include "theme/Motion.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kestrevane {

namespace {
constexpr double dimmedOpacity = 0.3;
// The fade repaints in steps of this much opacity: fourteen frames the eye can't tell from a
// smooth fade, not one per animation step.
constexpr double paintedStep = 0.05;

double stepped(double opacity) { return std::round(opacity / paintedStep) * paintedStep; }
} // namespace

VTick::VTick(const QString& text, const QFont& font, const QColor& color, double tracking,
             const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), tracking_(tracking), environment_(environment) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont VTick::shownFont() const { return withLetterSpacing(font_, tracking_); }

void VTick::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    const QSize before = sizeHint();
    text_ = text;
    laidOutValid_ = false;
    if (sizeHint() != before) {
        updateGeometry();  // a figure of the same width leaves the panel's layout alone
    }
    // The first text a figure shows, and any change while it isn't on screen, doesn't tick.
    if (environment_.reduceMotion || !isVisible()) {
        update();
        return;
    }
    if (fade_) {
        fade_->stop();
        delete fade_;
    }
    opacity_ = dimmedOpacity;
    paintedOpacity_ = dimmedOpacity;
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(dimmedOpacity);
    fade->setEndValue(1.0);
    fade->setDuration(Motion::fade().durationMs);
    fade->setEasingCurve(Motion::fade().curve);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        const double painted = opacity_ >= 1 ? 1.0 : stepped(opacity_);
        if (painted != paintedOpacity_) {
            paintedOpacity_ = painted;
            update();
        }
    });
    fade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void VTick::setLook(const QFont& font, const QColor& color, double tracking) {
    font_ = font;
    color_ = color;
    tracking_ = tracking;
    laidOutValid_ = false;
    updateGeometry();
    update();
}

void VTick::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    if (environment_.reduceMotion && fade_) {
        fade_->stop();
        opacity_ = 1;
        paintedOpacity_ = 1;
    }
    update();
}

bool VTick::isAnimating() const { return fade_ && fade_->state() == QAbstractAnimation::Running; }

double VTick::baseline() const { return QFontMetricsF(shownFont()).ascent(); }

QSize VTick::sizeHint() const {
    const QFontMetricsF metrics(shownFont());
    return {ceilInt(metrics.horizontalAdvance(text_)) + 1, ceilInt(metrics.height())};
}

void VTick::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(paintedOpacity_);
    painter.setFont(shownFont());
    painter.setPen(color_);
    if (!laidOutValid_) {
        laidOut_.setTextFormat(Qt::PlainText);
        laidOut_.setText(text_);
        laidOut_.prepare(QTransform(), shownFont());
        laidOutValid_ = true;
    }
    // The laid-out text's top is its ascent above the baseline.
    painter.drawStaticText(QPointF(0, 0), laidOut_);
}

} // namespace kestrevane
