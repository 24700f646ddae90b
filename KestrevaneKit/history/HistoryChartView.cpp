/*
 * Draws the card with QPainter and turns pointer positions into scrub and selection changes. Mouse
 * events pass through plotFraction into the window's HistoryViewState, held by reference, and then
 * changed_ is called. The pointer methods schedule no repaint themselves, so that is left to the
 * callback, while setData and setEnvironment call update(). paintEvent changes neither state nor
 * data: it paints from back to front, so a later step covers an earlier one.
 */
#include "history/HistoryChartView.h"

#include "core/Formatters.h"
#include "history/HistoryChartGeometry.h"
#include "history/HistoryMetricChart.h"
#include "history/HistoryPaint.h"
#include "history/HistoryTexts.h"
#include "theme/ChartPaths.h"
#include "theme/TranslucentFill.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrevane {

namespace {

using L = HistoryChartLayout;

} // namespace

// `state` is kept by reference and must outlive the view. `changed` must hold a callable, as it is
// called without a test.
HistoryChartView::HistoryChartView(HistoryViewState& state, std::function<void()> changed,
                                   const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), state_(state), changed_(std::move(changed)), environment_(environment)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // scrub.
    setMouseTracking(true);
    setFixedSize(static_cast<int>(L::chartW), static_cast<int>(L::chartH));
    setAttribute(Qt::WA_TranslucentBackground);
    refreshAccessibility();
}

QSize HistoryChartView::sizeHint() const { return QSize(static_cast<int>(L::chartW), static_cast<int>(L::chartH)); }

// `points` must be the points of `model` in order: the scrub index is found on the model but
// looked up in `points`.
void HistoryChartView::setData(HistoryChartData data)
{
    data_ = std::move(data);
    refreshAccessibility();
    update();
}

void HistoryChartView::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    update();
}

// The name follows the same choice as the painted notice: chart, unavailable text or collecting.
// Setting it only when it differs keeps redraws from announcing an unchanged name to assistive
// tools.
void HistoryChartView::refreshAccessibility()
{
    const QString title = historytexts::title(data_.metric);
    const QString name = data_.hasData()     ? title + QStringLiteral(" history chart")
                         : data_.unavailable ? *data_.unavailable
                                             : QStringLiteral("Collecting ") + title + QStringLiteral(" history");
    if (accessibleName() != name)
        setAccessibleName(name);
}

// Fraction 0 falls on the left padding and 1 at the plot's right edge; a model without a span
// gives 0.5, the middle of the plot.
double HistoryChartView::xPosition(const Date& date) const
{
    return L::padL + L::plotW * data_.model.fraction(date);
}

// The inverse of xPosition's scaling, clamped: a pointer in the left padding counts as 0, one over
// the value labels as 1.
double HistoryChartView::plotFraction(double x) const { return std::clamp((x - L::padL) / L::plotW, 0.0, 1.0); }

void HistoryChartView::hoverAt(double x)
{
    state_.scrubTo(plotFraction(x), data_.hasData(), data_.model);
    changed_();
}

// The press itself is already the first drag step. dragging_ then sends later moves to dragTo and
// keeps leave() from dropping the scrub.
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

// The release position goes in as a last drag step before endDrag, so the drag ends where the
// button came up and not at the last move event.
void HistoryChartView::releaseAt(double x)
{
    state_.dragChanged(plotFraction(x), data_.hasData(), data_.model);
    state_.endDrag(data_.points);
    dragging_ = false;
    changed_();
}

// A pointer that strays off the card during a drag keeps its scrub; otherwise leaving clears it,
// which also brings back the live marker.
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
    // Needs a drag begun by a left press here, so releasing another button in the middle of a drag
    // does not end it.
    if (event->button() == Qt::LeftButton && dragging_)
        releaseAt(event->position().x());
}

void HistoryChartView::leaveEvent(QEvent*)
{
    leave();
}

void HistoryChartView::paintEvent(QPaintEvent*)
{
    const Theme& theme = environment_.theme;
    const Fonts& fonts = environment_.fonts;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card. Its translucent fills are blended here rather than shared out to Qt's thread pool
    // (theme/TranslucentFill), with the same pixels.
    fillRoundedRect(p, QRect(0, 0, static_cast<int>(L::chartW), static_cast<int>(L::chartH)), 10, theme.tile);

    // The grid and the baseline.
    QPen dashed(theme.hair, 0.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, so dividing by the 0.5 width gives dashes 2 long and
    // gaps 3 long (4 and 6 widths).
    dashed.setDashPattern({2 / 0.5, 3 / 0.5});
    p.setPen(dashed);
    // The line at 0 is left out because the solid baseline is drawn there.
    for (double f : {0.25, 0.5, 0.75, 1.0}) {
        const double y = L::bottom - f * L::plotH;
        p.drawLine(QPointF(L::padL, y), QPointF(L::chartW - L::padR, y));
    }
    p.setPen(QPen(theme.hair, 1));
    p.drawLine(QPointF(L::padL, L::bottom + 0.5), QPointF(L::chartW - L::padR, L::bottom + 0.5));

    // With fewer than two values the card ends here: grid and notice, but no value labels, marker
    // or scrub readout.
    if (!data_.hasData()) {
        p.setFont(fonts.label(11));
        p.setPen(theme.sub);
        p.drawText(QRectF((L::chartW - L::plotW) / 2, 0, L::plotW, L::chartH), Qt::AlignCenter | Qt::TextWordWrap,
                   data_.unavailable.value_or(historytexts::collecting()));
        return;
    }

    const QColor c = metricColour(data_.metric, theme);
    // Curves, band and markers share this one scale from lower to upper, so they stay aligned with
    // the value labels.
    const auto y = [this](double v) { return historyYPosition(v, data_.lower, data_.upper); };
    const long long count = static_cast<long long>(data_.points.size());

    // The selection band.
    if (const std::optional<DateInterval> band = state_.band(data_.points)) {
        const double x1 = xPosition(band->start);
        const double x2 = xPosition(band->end);
        // Takes the ends in either order and is at least 2 wide, so an interval whose ends meet
        // still shows: both at x 100 gives a band from 100 to 102.
        const QRectF rect(std::min(x1, x2), L::padT, std::max(std::abs(x2 - x1), 2.0), L::plotH);
        p.fillRect(rect, translucentBrush(historyColourAt(theme.accent, 0.12)));
        p.setPen(QPen(historyColourAt(theme.accent, 0.55), 1));
        p.drawLine(QPointF(rect.left(), L::padT), QPointF(rect.left(), L::padT + L::plotH));
        p.drawLine(QPointF(rect.right(), L::padT), QPointF(rect.right(), L::padT + L::plotH));
    }

    // The runs.
    for (const auto& segment : data_.model.segments) {
        std::vector<QPointF> line;
        line.reserve(segment.size());
        for (const auto& point : segment)
            line.emplace_back(xPosition(point.date), y(point.average));
        // A line needs two points. A run of one becomes a dot of radius 2, and an empty run draws
        // nothing.
        if (line.size() >= 2) {
            // One point that stands for two or more readings and has high above low is enough to
            // give the whole run its band. A single reading does not count here, even if its peak
            // lies above its average.
            const bool spread = std::any_of(segment.begin(), segment.end(),
                                            [](const auto& point) { return point.samples >= 2 && point.high > point.low; });
            if (spread) {
                std::vector<QPointF> upper;
                std::vector<QPointF> lower;
                for (const auto& point : segment) {
                    upper.emplace_back(xPosition(point.date), y(point.high));
                    lower.emplace_back(xPosition(point.date), y(point.low));
                }
                p.fillPath(chartBandPath(upper, lower, true), translucentBrush(historyColourAt(c, 0.13)));
            }
            // The outline climbs from the baseline to the first point, follows the curve and drops
            // back to the baseline. It uses the same addChartLine call as the stroke below, so the
            // fill's edge and the line coincide.
            QPainterPath area;
            area.moveTo(line.front().x(), L::bottom);
            area.lineTo(line.front());
            addChartLine(line, area, true);
            area.lineTo(line.back().x(), L::bottom);
            area.closeSubpath();
            // y grows downward, so the smallest y is the run's highest point. The gradient starts
            // there, which lets each run fade over its own height.
            double top = L::bottom;
            for (const QPointF& point : line)
                top = std::min(top, point.y());
            QLinearGradient gradient(QPointF(0, top), QPointF(0, L::bottom));
            gradient.setColorAt(0, historyColourAt(c, 0.364));
            gradient.setColorAt(0.5, historyColourAt(c, 0.195));
            gradient.setColorAt(1, historyColourAt(c, 0.078));
            p.fillPath(area, gradient);
            QPainterPath path;
            path.moveTo(line.front());
            addChartLine(line, path, true);
            p.strokePath(path, QPen(c, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else if (line.size() == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(line.front(), 2, 2);
        }
    }

    // The live marker.
    if (!state_.scrub && data_.range == HistoryRange::h1 && !data_.model.segments.empty() &&
        !data_.model.segments.back().empty()) {
        // The end of the last run, marked only in the h1 range and while nothing is scrubbed.
        const auto& last = data_.model.segments.back().back();
        // The clamp uses the solid dot's radius, so the dot stays whole at the card's top and
        // bottom; the wider halo may be cut.
        const QPointF at(xPosition(last.date), std::clamp(y(last.average), 2.4, L::chartH - 2.4));
        p.setPen(Qt::NoPen);
        p.setBrush(historyColourAt(c, 0.22));
        p.drawEllipse(at, 5.04, 5.04);
        p.setBrush(c);
        p.drawEllipse(at, 2.4, 2.4);
    }

    // The value labels.
    const bool scrubbing = state_.scrub.has_value();
    p.setPen(historyColourAt(theme.sub, scrubbing ? 0.25 : 1.0));
    // Top, middle and bottom of the scale: lower 20 and upper 100 give 100, 60 and 20.
    for (double fraction : {1.0, 0.5, 0.0}) {
        const QString text =
            formatHistoryValue(data_.unit, data_.metric, data_.lower + (data_.upper - data_.lower) * fraction);
        QFont font = fonts.figure(8.5, QFont::Medium);
        const double width = L::padR - 8;
        const double natural = QFontMetricsF(font).horizontalAdvance(text);
        // A text too wide for the right margin shrinks in proportion, but to no less than 0.7 of
        // its size. At 1.25 times the width the factor is 0.8 and the font 6.8 pixels; a text that
        // would need less than 0.7 stays wider than its column.
        if (natural > width)
            setFontPixelSize(font, 8.5 * std::max(0.7, width / natural));
        p.setFont(font);
        const double cy = L::padT + L::plotH * (1 - fraction);
        p.drawText(QRectF(L::chartW - L::padR + 6, cy - 8, width, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // The scrub overlay.
    if (state_.scrub && count > 0) {
        // The shared scrub index can be older than the current data, so it is clamped: 40 with 30
        // points reads point 29. The count test above matters, as std::clamp needs a lower bound
        // no greater than the upper.
        const auto index = static_cast<std::size_t>(std::clamp(*state_.scrub, 0LL, count - 1));
        const auto& point = data_.points[index];
        const double x = xPosition(point.date);
        const double yy = y(point.average);
        p.fillRect(QRectF(x - 0.5, L::padT, 1, L::plotH), translucentBrush(historyColourAt(theme.text, 0.35)));
        p.setPen(QPen(theme.text, 1.5));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, yy), 3.5, 3.5);

        QStringList parts{formatHistoryValue(data_.unit, data_.metric, point.average)};
        QString range;
        // The spread is compared on the stored values, before formatting: 0.9 shows no range, 1
        // does.
        if (point.samples >= 2 && point.high - point.low >= 1)
            range = formatHistoryValue(data_.unit, data_.metric, point.low) + QStringLiteral("–") +
                    formatHistoryValue(data_.unit, data_.metric, point.high);
        // The age counts from the point's last reading, though the dot stands halfway through its
        // span.
        const QString age = historyAgeText(data_.now, point.end);
        const QFont font = fonts.figure(9.5, QFont::Medium);
        const QFontMetricsF metrics(font);
        const double valueW = metrics.horizontalAdvance(parts[0]);
        const double rangeW = range.isEmpty() ? 0 : metrics.horizontalAdvance(range) + 5;
        const double ageW = metrics.horizontalAdvance(age) + 5;
        // The 14 is a margin of 7 on both sides; range and age each bring a gap of 5 before them.
        // Texts 30, 50 and 25 wide give 30 + 55 + 30 + 14 = 129. An empty range adds neither width
        // nor gap, giving 74. The tx steps below must follow the same sums.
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
