/*
 * Turns one metric's readings into a row with a title, a small area chart and the latest value.
 * smallMultipleRuns does the geometry without a widget: it scales the readings to a given size and
 * splits them at gaps. paintEvent calls it on every repaint with the current plot size, then fills
 * and strokes each run separately so that gaps stay empty.
 */
#include "history/HistorySmallMultiple.h"

#include "core/Formatters.h"
#include "history/HistoryMetricChart.h"
#include "history/HistoryPaint.h"
#include "history/HistoryTexts.h"
#include "theme/ChartPaths.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

constexpr double titleW = 112;
constexpr double latestW = 52;
constexpr double spacing = 8;
constexpr double inset = 3;

double unitFraction(double value)
{
    // NaN needs its own test because it would pass both the comparison and std::min and end up as
    // a coordinate. Infinity becomes 1.
    if (std::isnan(value) || value < 0)
        return 0;
    return std::min(value, 1.0);
}

} // namespace

std::vector<std::vector<QPointF>> smallMultipleRuns(const HistoryInvestigation::Series& series,
                                                    const DateInterval& interval, double maxGap, QSizeF size)
{
    std::vector<double> averages;
    for (const HistoryReading& reading : series.readings)
        averages.push_back(reading.average);
    // The scale comes from the whole series, not from each run, so that heights can be compared
    // across a gap.
    const auto [lower, upper] = chartRange(series.metric, averages);
    // The minimum divisors keep a flat scale or an interval of zero length from dividing by zero.
    const double divisor = std::max(upper - lower, 0.0001);
    const double duration = std::max(interval.duration(), 1.0);
    std::vector<std::vector<QPointF>> result;
    for (const auto& run : HistoryInvestigation::runs(series.readings, maxGap)) {
        // A single point has no line or area to draw, so an isolated reading leaves no mark in the
        // chart.
        if (run.size() < 2)
            continue;
        std::vector<QPointF> points;
        for (const HistoryReading& reading : run) {
            // In a plot 200 wide and 28 high, a CPU reading of 25 taken 150 s into a 600 s
            // interval lands at x = 50 and y = 28 - 7 = 21. Readings outside the interval or scale
            // are held at the edge.
            const double fx = unitFraction(reading.date.secondsSince(interval.start) / duration);
            const double fy = unitFraction((reading.average - lower) / divisor);
            points.emplace_back(size.width() * fx, size.height() - size.height() * fy);
        }
        result.push_back(std::move(points));
    }
    return result;
}

HistorySmallMultiple::HistorySmallMultiple(HistoryInvestigation::Series series, DateInterval interval, double maxGap,
                                           TemperatureUnit unit, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), series_(std::move(series)), interval_(interval), maxGap_(maxGap), unit_(unit),
      environment_(environment)
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(historytexts::title(series_.metric));
    setAccessibleDescription(latestText());
}

void HistorySmallMultiple::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    update();
}

QString HistorySmallMultiple::latestText() const
{
    if (series_.readings.empty())
        return historytexts::missingValue();
    // Relies on the readings being oldest first.
    return formatHistoryValue(unit_, series_.metric, series_.readings.back().average);
}

void HistorySmallMultiple::paintEvent(QPaintEvent*)
{
    const Theme& theme = environment_.theme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    p.setFont(environment_.fonts.label(10.5, QFont::Medium));
    p.setPen(theme.text);
    p.drawText(QRectF(0, 0, titleW, h), Qt::AlignLeft | Qt::AlignVCenter, historytexts::title(series_.metric));

    // At a width of 400 the chart gets 400 - 112 - 52 - 16 = 220. A very narrow row gets an empty
    // chart rather than a negative width.
    const QRectF chart(titleW + spacing, 0, std::max(0.0, width() - titleW - latestW - 2 * spacing), h);
    QPainterPath background;
    background.addRoundedRect(chart, 5, 5);
    p.fillPath(background, historyColourAt(theme.panel, 0.35));
    // The inset leaves room for the stroke's thickness at the top and bottom of the scale.
    const QRectF plot = chart.adjusted(0, inset, 0, -inset);
    const QColor c = metricColour(series_.metric, theme);
    // The run points are relative to the plot's corner. The restore after the loop brings back
    // widget coordinates for the value text.
    p.save();
    p.translate(plot.topLeft());
    for (const std::vector<QPointF>& run : smallMultipleRuns(series_, interval_, maxGap_, plot.size())) {
        // The smallest y is the run's highest point. Starting the gradient there gives a low run
        // the full fade as well.
        double top = plot.height();
        for (const QPointF& point : run)
            top = std::min(top, point.y());
        QLinearGradient gradient(QPointF(0, top), QPointF(0, plot.height()));
        gradient.setColorAt(0, historyColourAt(c, 0.392));
        gradient.setColorAt(0.5, historyColourAt(c, 0.21));
        gradient.setColorAt(1, historyColourAt(c, 0.084));
        p.fillPath(chartAreaPath(run, true, plot.height()), gradient);
        QPainterPath line;
        line.moveTo(run.front());
        addChartLine(run, line, true);
        p.strokePath(line, QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.restore();

    p.setFont(environment_.fonts.figure(10, QFont::Medium));
    p.setPen(theme.sub);
    p.drawText(QRectF(width() - latestW, 0, latestW, h), Qt::AlignRight | Qt::AlignVCenter, latestText());
}

} // namespace kestrevane
