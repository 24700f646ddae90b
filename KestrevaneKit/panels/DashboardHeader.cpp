#include "panels/DashboardHeader.h"

#include "panels/PanelTexts.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QEasingCurve>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

constexpr double dotSize = 7;
constexpr double dotGap = 7;
constexpr double breathMs = 1000;
constexpr double dimmed = 0.35;
// The fade shows this many steps each way: each step wakes the app and sends a frame to the
// display, and on a dot this small five look as smooth as ten.
constexpr int fadeSteps = 5;

QString title() { return QString::fromUtf8(paneltexts::dashboardTitle); }
QString subtitle() { return QString::fromUtf8(paneltexts::dashboardSubtitle); }

} // namespace

DashboardHeader::DashboardHeader(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title());
    setAccessibleDescription(subtitle());
}

bool DashboardHeader::isBreathing() const { return breathing_ != nullptr && breathing_->isActive(); }

DashboardHeader::BreathStep DashboardHeader::breathStep(qint64 elapsedMs) {
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    const auto shownAt = [](qint64 ms) {
        const double phase = std::fmod(static_cast<double>(ms), 2 * breathMs) / breathMs;
        const double towardsDim = curve.valueForProgress(phase <= 1 ? phase : 2 - phase);
        return 1 - (1 - dimmed) * std::round(towardsDim * fadeSteps) / fadeSteps;
    };
    const double now = shownAt(elapsedMs);
    // The first millisecond that shows another step: the dot changes a few times a second, and
    // the header wakes only then. A step lasts far longer than `stride`, so striding past one is
    // impossible; the last stride is then walked a millisecond at a time.
    constexpr qint64 stride = 8;
    constexpr auto cycle = static_cast<qint64>(2 * breathMs);
    qint64 next = stride;
    while (next < cycle && shownAt(elapsedMs + next) == now) {
        next += stride;
    }
    next -= stride - 1;
    while (next < cycle && shownAt(elapsedMs + next) == now) {
        ++next;
    }
    return {now, next};
}

void DashboardHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (environment_.reduceMotion) {
        return;
    }
    // Between full and 0.35 opacity, a second each way, while the header is on screen.
    if (breathing_ == nullptr) {
        breathing_ = new QTimer(this);
        breathing_->setSingleShot(true);
        breathing_->setTimerType(Qt::PreciseTimer);  // not early: an early wake would find nothing to do
        connect(breathing_, &QTimer::timeout, this, &DashboardHeader::breathe);
    }
    breathClock_.start();
    breathe();
}

void DashboardHeader::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (breathing_ != nullptr) {
        breathing_->stop();
    }
    dotOpacity_ = 1;
}

void DashboardHeader::breathe() {
    const BreathStep step = breathStep(breathClock_.elapsed());
    // The dot alone changes: the header repaints its few pixels, never the texts.
    if (step.opacity != dotOpacity_) {
        dotOpacity_ = step.opacity;
        // Painted and sent to the display now, in this wake-up, rather than in another one.
        repaint(dotRect());
    }
    breathing_->start(static_cast<int>(step.msUntilNext));
}

QRect DashboardHeader::dotRect() const {
    const double mid = height() / 2.0;
    return QRectF(0, mid - dotSize / 2, dotSize, dotSize).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void DashboardHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elidedFor_ = QSize();
}

QSize DashboardHeader::sizeHint() const {
    const QFontMetricsF name(environment_.fonts.label(13, QFont::DemiBold));
    const QFontMetricsF sub(environment_.fonts.label(11, QFont::Medium));
    return {ceilInt(dotSize + dotGap + name.horizontalAdvance(title()) + 8 + sub.horizontalAdvance(subtitle())),
            ceilInt(std::max({dotSize, name.height(), sub.height()}))};
}

void DashboardHeader::layOutTexts() {
    if (elidedFor_ == size()) {
        return;
    }
    elidedFor_ = size();
    const QFontMetricsF nameMetrics(environment_.fonts.label(13, QFont::DemiBold));
    const QFontMetricsF subMetrics(environment_.fonts.label(11, QFont::Medium));
    const double left = dotSize + dotGap;
    const double subWidth = std::min(subMetrics.horizontalAdvance(subtitle()), std::max(0.0, width() - left - 8));
    subRect_ = QRectF(width() - subWidth, 0, subWidth, height());
    nameRect_ = QRectF(left, 0, std::max(0.0, subRect_.left() - 8 - left), height());
    shownTitle_ = nameMetrics.elidedText(title(), Qt::ElideRight, nameRect_.width());
    shownSubtitle_ = subMetrics.elidedText(subtitle(), Qt::ElideRight, subRect_.width());
}

void DashboardHeader::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    QColor dot = environment_.theme.accent;
    dot.setAlphaF(static_cast<float>(dot.alphaF() * (environment_.reduceMotion ? 1.0 : dotOpacity_)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QPointF(dotSize / 2, mid), dotSize / 2, dotSize / 2);

    layOutTexts();
    if (!event->rect().intersects(nameRect_.toAlignedRect().united(subRect_.toAlignedRect()))) {
        return;  // a frame of the breathing dot
    }
    painter.setFont(environment_.fonts.label(13, QFont::DemiBold));
    painter.setPen(environment_.theme.text);
    painter.drawText(nameRect_, Qt::AlignLeft | Qt::AlignVCenter, shownTitle_);
    painter.setFont(environment_.fonts.label(11, QFont::Medium));
    painter.setPen(environment_.theme.sub);
    painter.drawText(subRect_, Qt::AlignRight | Qt::AlignVCenter, shownSubtitle_);
}

} // namespace kestrevane
