/*
 * Paints the small graphics of the AI panels from plain numbers and a theme. For the bars and the
 * split, free functions first turn the values into rectangles or widths, one result per input in
 * the same order, and the paint events then fill them, so an index stands for the same day or
 * model throughout. Setters store the new input and ask for a repaint. The status dot also owns an
 * animation, and its setters and its show event go through one method that starts or removes it.
 */
#include "ai/panels/AICharts.h"
#include "theme/TranslucentFill.h"

#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

constexpr double barGap = 3;
// The share of the height that a day without spend still gets, so that each day stays visible as a
// stub.
constexpr double minBarPct = 6;
constexpr double segmentGap = 2;
constexpr double pulseMs = 700;
constexpr double pulseLow = 0.4;

// A bar with rounded top corners (2.5) and slightly rounded bottom ones (1).
QPainterPath barShape(const QRectF& r) {
    // Each radius is at most half the bar's width and height, so a top and a bottom corner
    // together fit any bar. A bar 3.12 high and 20 wide gets a top radius of 1.56 instead of 2.5,
    // and keeps 1 at the bottom.
    const double top = std::min({2.5, r.width() / 2, r.height() / 2});
    const double bottom = std::min({1.0, r.width() / 2, r.height() / 2});
    QPainterPath path;
    // The outline runs from the lower left up and around; each curve takes the bar's true corner
    // as its control point.
    path.moveTo(r.left(), r.bottom() - bottom);
    path.lineTo(r.left(), r.top() + top);
    path.quadTo(r.left(), r.top(), r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + top);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.quadTo(r.right(), r.bottom(), r.right() - bottom, r.bottom());
    path.lineTo(r.left() + bottom, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
    path.closeSubpath();
    return path;
}

} // namespace

// The result has one rectangle per entry, also for entries that are not finite, because the
// painter tells today's bar by its index. With spend {1, 0, 4} in an area 66 wide and 52 high, the
// width is (66 - 6) / 3 = 20, the bars start 0, 23 and 46 from the left edge, and the heights are
// 13, 3.12 and 52.
std::vector<QRectF> aiDailyBarRects(const std::vector<double>& spend, const QRectF& area) {
    std::vector<QRectF> rects;
    if (spend.empty()) {
        return rects;
    }
    // Starting below any number lets the check after the loop see that no finite value was found.
    double largest = -INFINITY;
    for (double value : spend) {
        if (std::isfinite(value)) {
            largest = std::max(largest, value);
        }
    }
    // The floor keeps the division below away from zero when the largest spend is zero or
    // negative; such bars then all come out at the minimum height.
    const double scale = std::isfinite(largest) ? std::max(largest, 0.0001) : 1;
    const auto count = static_cast<double>(spend.size());
    // With many bars in a narrow area the gaps alone can exceed the width; the bars then get width
    // 0, not a negative one.
    const double width = std::max(0.0, (area.width() - barGap * (count - 1)) / count);
    for (std::size_t i = 0; i < spend.size(); ++i) {
        const double value = std::isfinite(spend[i]) ? spend[i] : 0;
        const double pct = std::clamp(value / scale * 100, minBarPct, 100.0);
        const double height = area.height() * pct / 100;
        rects.emplace_back(area.left() + static_cast<double>(i) * (width + barGap), area.bottom() - height, width,
                           height);
    }
    return rects;
}

// Widths keep the order and count of the shares, zeros included, so they can be matched with
// colours by index. Shares {3, 1, 0} in a width of 104 leave 100 after two gaps, which gives 75,
// 25 and 0.
std::vector<double> aiStackedSegmentWidths(const std::vector<double>& shares, double width) {
    std::vector<double> widths;
    double total = 0;
    for (double share : shares) {
        total += std::isfinite(share) && share > 0 ? share : 0;
    }
    // When no share counts, this floor turns 0 / 0 into plain zero widths.
    total = std::max(total, 0.0001);
    const double gaps = shares.empty() ? 0 : segmentGap * static_cast<double>(shares.size() - 1);
    const double available = std::max(0.0, width - gaps);
    for (double share : shares) {
        widths.push_back(available * (std::isfinite(share) && share > 0 ? share : 0) / total);
    }
    return widths;
}

AIDailyChart::AIDailyChart(double innerHeight, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), innerHeight_(innerHeight), environment_(environment) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AIDailyChart::setSpend(std::vector<double> spend) {
    if (spend != spend_) {
        spend_ = std::move(spend);
        update();
    }
}

void AIDailyChart::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

// The height is fixed by the constructor, and the 6 above it is matched by 6 below in sizeHint():
// an inner height of 52 makes a widget 64 high. The width stops at 0 once the widget is narrower
// than its side padding.
QRectF AIDailyChart::barArea() const { return QRectF(8, 6, std::max(0, width() - 16), innerHeight_); }

QSize AIDailyChart::sizeHint() const { return {240, static_cast<int>(std::ceil(innerHeight_ + 12))}; }

void AIDailyChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<QRectF> bars = aiDailyBarRects(spend_, barArea());
    std::vector<QPainterPath> shapes;
    shapes.reserve(bars.size());
    for (const QRectF& bar : bars) {
        shapes.push_back(barShape(bar));
    }
    QColor earlier = environment_.theme.accent;
    // The factor multiplies the accent's own alpha, so a theme with a translucent accent stays in
    // proportion.
    earlier.setAlphaF(static_cast<float>(earlier.alphaF() * 0.55));
    // A bar is a few spans a row: in bands of rows, each blend stays on this thread.
    fillRoundedRect(painter, rect(), 8, environment_.theme.tile);
    paintInRowBands(painter, rect(), 24, [&] {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            // The last entry is taken as today, so the spend must be ordered from oldest to
            // newest.
            painter.fillPath(shapes[i], i + 1 < shapes.size() ? earlier : environment_.theme.accent);
        }
    });
}

AIStackedBar::AIStackedBar(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Shares and colours are paired by index when painting, so both must come in the same order.
void AIStackedBar::setSegments(std::vector<double> shares, std::vector<AIColor> colors) {
    shares_ = std::move(shares);
    colors_ = std::move(colors);
    update();
}

void AIStackedBar::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

void AIStackedBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<double> widths = aiStackedSegmentWidths(shares_, width());
    double x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] > 0) {
            QPainterPath segment;
            // The cap at half the width keeps a thin segment's corners from overlapping: one 3
            // wide gets a radius of 1.5.
            const double radius = std::min({4.0, widths[i] / 2, height() / 2.0});
            segment.addRoundedRect(QRectF(x, 0, widths[i], height()), radius, radius);
            painter.fillPath(segment, aiColor(i < colors_.size() ? colors_[i] : AIColor::warn, environment_.theme));
        }
        // A segment of width 0 is not drawn but still moves x by one gap, in step with
        // aiStackedSegmentWidths(), which reserves a gap for it too.
        x += widths[i] + segmentGap;
    }
}

AIStatusDot::AIStatusDot(CodexTask::Status status, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), status_(status), environment_(environment) {
    setFixedSize(6, 6);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool AIStatusDot::isPulsing() const { return pulse_ != nullptr && pulse_->state() == QAbstractAnimation::Running; }

void AIStatusDot::setStatus(CodexTask::Status status) {
    if (status != status_) {
        status_ = status;
        updatePulse();
        update();
    }
}

void AIStatusDot::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updatePulse();
    update();
}

// The pulse waits for the first show event; the constructor starts nothing, even for a running
// task.
void AIStatusDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_ = true;
    updatePulse();
}

// Brings the animation in line with the status, the motion setting and whether the dot has been
// shown. It can be called repeatedly: a pulse that is still wanted goes on without a restart.
void AIStatusDot::updatePulse() {
    const bool wanted = shown_ && status_ == CodexTask::Status::running && !environment_.reduceMotion;
    if (!wanted) {
        // Deleting the group takes its two steps with it, and the opacity must be reset because
        // the pulse may have stopped halfway through a fade.
        delete pulse_;
        pulse_ = nullptr;
        opacity_ = 1;
        return;
    }
    if (pulse_ != nullptr) {
        return;
    }
    // From full to 0.4 and back, 0.7 s each way, for as long as the dot is shown.
    auto* group = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{1.0, pulseLow}, std::pair{pulseLow, 1.0}}) {
        auto* step = new QVariantAnimation(group);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(static_cast<int>(pulseMs));
        step->setEasingCurve(QEasingCurve::InOutQuad);
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
        group->addAnimation(step);
    }
    // A loop count of -1 repeats the group until it is deleted.
    group->setLoopCount(-1);
    pulse_ = group;
    group->start();
}

void AIStatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = aiColor(taskStatusColor(status_), environment_.theme);
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 6, 6));
}

} // namespace kestrevane
