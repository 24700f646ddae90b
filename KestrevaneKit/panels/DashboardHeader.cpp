#include "panels/DashboardHeader.h"

#include "panels/PanelTexts.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

constexpr double dotSize = 7;
constexpr double gap = 7;
constexpr double breathMs = 1000;
constexpr double dimmed = 0.35;
constexpr double opacityStep = 0.025;

QString title() { return QString::fromUtf8(paneltexts::dashboardTitle); }
QString subtitle() { return QString::fromUtf8(paneltexts::dashboardSubtitle); }

} // namespace

DashboardHeader::DashboardHeader(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title());
    setAccessibleDescription(subtitle());
}

bool DashboardHeader::isBreathing() const {
    return breathing_ != nullptr && breathing_->state() == QAbstractAnimation::Running;
}

void DashboardHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (environment_.reduceMotion || breathing_ != nullptr) {
        return;
    }
    // Between full and 0.35 opacity, a second each way, for as long as the header lives.
    auto* group = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{1.0, dimmed}, std::pair{dimmed, 1.0}}) {
        auto* step = new QVariantAnimation(group);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(static_cast<int>(breathMs));
        step->setEasingCurve(QEasingCurve::InOutQuad);
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // The dot alone changes, in steps the eye can't tell apart from a smooth fade: the
            // header repaints its few pixels some twenty-five times a second, never the texts.
            const double stepped = std::round(value.toDouble() / opacityStep) * opacityStep;
            if (stepped != dotOpacity_) {
                dotOpacity_ = stepped;
                update(dotRect());
            }
        });
        group->addAnimation(step);
    }
    group->setLoopCount(-1);
    breathing_ = group;
    group->start();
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
    return {ceilInt(dotSize + gap + name.horizontalAdvance(title()) + 8 + sub.horizontalAdvance(subtitle())),
            ceilInt(std::max({dotSize, name.height(), sub.height()}))};
}

void DashboardHeader::layOutTexts() {
    if (elidedFor_ == size()) {
        return;
    }
    elidedFor_ = size();
    const QFontMetricsF nameMetrics(environment_.fonts.label(13, QFont::DemiBold));
    const QFontMetricsF subMetrics(environment_.fonts.label(11, QFont::Medium));
    const double left = dotSize + gap;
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
