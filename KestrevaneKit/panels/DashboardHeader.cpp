#include "panels/DashboardHeader.h"

#include "panels/PanelTexts.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>

namespace kestrevane {

namespace {

constexpr double dotSize = 7;
constexpr double gap = 7;
constexpr double breathMs = 1000;
constexpr double dimmed = 0.35;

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
            dotOpacity_ = value.toDouble();
            update();
        });
        group->addAnimation(step);
    }
    group->setLoopCount(-1);
    breathing_ = group;
    group->start();
}

QSize DashboardHeader::sizeHint() const {
    const QFontMetricsF name(environment_.fonts.label(13, QFont::DemiBold));
    const QFontMetricsF sub(environment_.fonts.label(11, QFont::Medium));
    return {ceilInt(dotSize + gap + name.horizontalAdvance(title()) + 8 + sub.horizontalAdvance(subtitle())),
            ceilInt(std::max({dotSize, name.height(), sub.height()}))};
}

void DashboardHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    QColor dot = environment_.theme.accent;
    dot.setAlphaF(static_cast<float>(dot.alphaF() * (environment_.reduceMotion ? 1.0 : dotOpacity_)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(QPointF(dotSize / 2, mid), dotSize / 2, dotSize / 2);

    const QFont nameFont = environment_.fonts.label(13, QFont::DemiBold);
    const QFont subFont = environment_.fonts.label(11, QFont::Medium);
    const QFontMetricsF subMetrics(subFont);
    const double left = dotSize + gap;
    const double subWidth = std::min(subMetrics.horizontalAdvance(subtitle()), std::max(0.0, width() - left - 8));
    const QRectF subRect(width() - subWidth, 0, subWidth, height());
    const QRectF nameRect(left, 0, std::max(0.0, subRect.left() - 8 - left), height());
    painter.setFont(nameFont);
    painter.setPen(environment_.theme.text);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(title(), Qt::ElideRight, nameRect.width()));
    painter.setFont(subFont);
    painter.setPen(environment_.theme.sub);
    painter.drawText(subRect, Qt::AlignRight | Qt::AlignVCenter,
                     subMetrics.elidedText(subtitle(), Qt::ElideRight, subRect.width()));
}

} // namespace kestrevane
