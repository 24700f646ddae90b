#include "history/HistoryChartView.h"

#include "core/Formatters.h"
#include "history/HistoryChartGeometry.h"
#include "history/HistoryMetricChart.h"
#include "history/HistoryPaint.h"
#include "history/HistoryTexts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

using L = HistoryChartLayout;

} // namespace

HistoryChartView::HistoryChartView(HistoryViewState& state, std::function<void()> changed,
                                   const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), state_(state), changed_(std::move(changed)), environment_(environment)
{
    setMouseTracking(true);
    setFixedSize(static_cast<int>(L::chartW), static_cast<int>(L::chartH));
    setAttribute(Qt::WA_TranslucentBackground);
    refreshAccessibility();
}

QSize HistoryChartView::sizeHint() const { return QSize(static_cast<int>(L::chartW), static_cast<int>(L::chartH)); }

void HistoryChartView::setData(HistoryChartData data)
{
    data_ = std::move(data);
    refreshAccessibility();
    if (!data_.hasData())
        layers_.clearRuns();
    // Most ticks move only the runs and the live marker: their changed columns are painted again.
    // Anything else (labels, the scrub readout, the selection band, a first paint) paints it all.
    if (!data_.hasData() || !layers_.hasRuns() || layers_.ratio() != devicePixelRatioF() ||
        paintedFrame_ != frame()) {
        update();
        return;
    }
    QRect damage = layers_.prepareRuns(size(), layers_.ratio(), runsLook());
    const QRect marker = liveMarkerRect();
    if (marker != paintedMarker_)
        damage = damage.united(marker).united(paintedMarker_);
    if (!damage.isEmpty())
        update(damage);
}

void HistoryChartView::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    update();
}

HistoryChartView::Frame HistoryChartView::frame() const
{
    return Frame{data_.hasData(), data_.unavailable, data_.metric, data_.range, data_.unit, data_.lower, data_.upper,
                 state_.scrub.has_value() || state_.band(data_.points).has_value()};
}

HistoryRunsLook HistoryChartView::runsLook() const
{
    return HistoryRunsLook{data_.model, data_.lower, data_.upper, metricColour(data_.metric, environment_.theme)};
}

QRect HistoryChartView::liveMarkerRect() const
{
    if (state_.scrub || !data_.hasData() || data_.range != HistoryRange::h1 || data_.model.segments.empty() ||
        data_.model.segments.back().empty())
        return {};
    const auto& last = data_.model.segments.back().back();
    const QPointF at(xPosition(last.date),
                     std::clamp(historyYPosition(last.average, data_.lower, data_.upper), 2.4, L::chartH - 2.4));
    return QRectF(at.x() - 5.04, at.y() - 5.04, 10.08, 10.08).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void HistoryChartView::refreshAccessibility()
{
    const QString title = historytexts::title(data_.metric);
    const QString name = data_.hasData()     ? title + QStringLiteral(" history chart")
                         : data_.unavailable ? *data_.unavailable
                                             : QStringLiteral("Collecting ") + title + QStringLiteral(" history");
    if (accessibleName() != name)
        setAccessibleName(name);
}

double HistoryChartView::xPosition(const Date& date) const
{
    return L::padL + L::plotW * data_.model.fraction(date);
}

double HistoryChartView::plotFraction(double x) const { return std::clamp((x - L::padL) / L::plotW, 0.0, 1.0); }

void HistoryChartView::hoverAt(double x)
{
    state_.scrubTo(plotFraction(x), data_.hasData(), data_.model);
    changed_();
}

void HistoryChartView::pressAt(double x)
{
    dragging_ = true;
    state_.dragChanged(plotFraction(x), data_.hasData(), data_.model);
    changed_();
}

void HistoryChartView::dragTo(double x)
{
    state_.dragChanged(plotFraction(x), data_.hasData(), data_.model);
    changed_();
}

void HistoryChartView::releaseAt(double x)
{
    state_.dragChanged(plotFraction(x), data_.hasData(), data_.model);
    state_.endDrag(data_.points);
    dragging_ = false;
    changed_();
}

void HistoryChartView::leave()
{
    if (dragging_)
        return;
    state_.scrub.reset();
    changed_();
}

void HistoryChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        dragTo(event->position().x());
    else
        hoverAt(event->position().x());
}

void HistoryChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressAt(event->position().x());
}

void HistoryChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging_)
        releaseAt(event->position().x());
}

void HistoryChartView::leaveEvent(QEvent*)
{
    leave();
}

void HistoryChartView::paintEvent(QPaintEvent* event)
{
    const Theme& theme = environment_.theme;
    const Fonts& fonts = environment_.fonts;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The layers are laid pixel for pixel where the painter maps points to whole device pixels at
    // one ratio (the screen's, or an image's when rendered); anywhere else everything is drawn.
    const QTransform device = p.deviceTransform();
    const double ratio = device.m11();
    const bool layered = device.type() <= QTransform::TxScale && ratio > 0 && device.m22() == ratio &&
                         device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
    paintedFrame_ = frame();
    paintedMarker_ = liveMarkerRect();

    // The card, the grid and the baseline.
    if (layered) {
        layers_.prepareBackground(size(), ratio, theme);
        layers_.drawBackground(p);
    } else {
        HistoryChartLayers::paintCard(p, p, size(), theme);
    }

    if (!data_.hasData()) {
        p.setFont(fonts.label(11));
        p.setPen(theme.sub);
        p.drawText(QRectF((L::chartW - L::plotW) / 2, 0, L::plotW, L::chartH), Qt::AlignCenter | Qt::TextWordWrap,
                   data_.unavailable.value_or(historytexts::collecting()));
        return;
    }

    const QColor c = metricColour(data_.metric, theme);
    const auto y = [this](double v) { return historyYPosition(v, data_.lower, data_.upper); };
    const long long count = static_cast<long long>(data_.points.size());

    // The selection band.
    if (const std::optional<DateInterval> band = state_.band(data_.points)) {
        const double x1 = xPosition(band->start);
        const double x2 = xPosition(band->end);
        const QRectF rect(std::min(x1, x2), L::padT, std::max(std::abs(x2 - x1), 2.0), L::plotH);
        p.fillRect(rect, historyColourAt(theme.accent, 0.12));
        p.setPen(QPen(historyColourAt(theme.accent, 0.55), 1));
        p.drawLine(QPointF(rect.left(), L::padT), QPointF(rect.left(), L::padT + L::plotH));
        p.drawLine(QPointF(rect.right(), L::padT), QPointF(rect.right(), L::padT + L::plotH));
    }

    // The runs.
    if (layered) {
        layers_.prepareRuns(size(), ratio, runsLook());
        layers_.drawRuns(p);
    } else {
        const HistoryRunsLook look = runsLook();
        HistoryChartLayers::paintRuns(p, p, p, look);
    }

    // The live marker.
    if (!state_.scrub && data_.range == HistoryRange::h1 && !data_.model.segments.empty() &&
        !data_.model.segments.back().empty()) {
        const auto& last = data_.model.segments.back().back();
        const QPointF at(xPosition(last.date), std::clamp(y(last.average), 2.4, L::chartH - 2.4));
        p.setPen(Qt::NoPen);
        p.setBrush(historyColourAt(c, 0.22));
        p.drawEllipse(at, 5.04, 5.04);
        p.setBrush(c);
        p.drawEllipse(at, 2.4, 2.4);
    }

    // The value labels (right of the plot: a repaint of the runs' columns seldom reaches them).
    const bool scrubbing = state_.scrub.has_value();
    p.setPen(historyColourAt(theme.sub, scrubbing ? 0.25 : 1.0));
    const QRect labels = QRectF(L::chartW - L::padR + 6, 0, L::padR - 6, L::chartH).toAlignedRect();
    for (double fraction : {1.0, 0.5, 0.0}) {
        if (!event->region().intersects(labels))
            break;
        const QString text =
            formatHistoryValue(data_.unit, data_.metric, data_.lower + (data_.upper - data_.lower) * fraction);
        QFont font = fonts.figure(8.5, QFont::Medium);
        const double width = L::padR - 8;
        const double natural = QFontMetricsF(font).horizontalAdvance(text);
        if (natural > width)
            setFontPixelSize(font, 8.5 * std::max(0.7, width / natural));
        p.setFont(font);
        const double cy = L::padT + L::plotH * (1 - fraction);
        p.drawText(QRectF(L::chartW - L::padR + 6, cy - 8, width, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // The scrub overlay.
    if (state_.scrub && count > 0) {
        const auto index = static_cast<std::size_t>(std::clamp(*state_.scrub, 0LL, count - 1));
        const auto& point = data_.points[index];
        const double x = xPosition(point.date);
        const double yy = y(point.average);
        p.fillRect(QRectF(x - 0.5, L::padT, 1, L::plotH), historyColourAt(theme.text, 0.35));
        p.setPen(QPen(theme.text, 1.5));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, yy), 3.5, 3.5);

        QStringList parts{formatHistoryValue(data_.unit, data_.metric, point.average)};
        QString range;
        if (point.samples >= 2 && point.high - point.low >= 1)
            range = formatHistoryValue(data_.unit, data_.metric, point.low) + QStringLiteral("–") +
                    formatHistoryValue(data_.unit, data_.metric, point.high);
        const QString age = historyAgeText(data_.now, point.end);
        const QFont font = fonts.figure(9.5, QFont::Medium);
        const QFontMetricsF metrics(font);
        const double valueW = metrics.horizontalAdvance(parts[0]);
        const double rangeW = range.isEmpty() ? 0 : metrics.horizontalAdvance(range) + 5;
        const double ageW = metrics.horizontalAdvance(age) + 5;
        const double w = valueW + rangeW + ageW + 14;
        const double h = metrics.height() + 6;
        const QRectF box(historyReadoutX(x) - w / 2, 12 - h / 2, w, h);
        QPainterPath bubble;
        bubble.addRoundedRect(box, 6, 6);
        p.fillPath(bubble, theme.isLight() ? QColor(250, 250, 252, 247) : QColor(24, 25, 30, 247));
        p.strokePath(bubble, QPen(theme.pbrd, 1));
        p.setFont(font);
        double tx = box.left() + 7;
        p.setPen(theme.text);
        p.drawText(QRectF(tx, box.top(), valueW + 1, h), Qt::AlignVCenter | Qt::AlignLeft, parts[0]);
        tx += valueW + 5;
        p.setPen(theme.sub);
        if (!range.isEmpty()) {
            p.drawText(QRectF(tx, box.top(), rangeW, h), Qt::AlignVCenter | Qt::AlignLeft, range);
            tx += rangeW;
        }
        p.drawText(QRectF(tx, box.top(), ageW, h), Qt::AlignVCenter | Qt::AlignLeft, age);
    }
}

} // namespace kestrevane
