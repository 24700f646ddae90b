/*
 * Paints sparklines, meters and bars with the caller's painter. The two sparkline functions turn
 * samples into points, move the origin to the area's corner and pass the points to fillUnderLine
 * and then strokeLine, so the line lies over its fill. Both helpers work in whatever coordinates
 * are current, while the functions that change the painter's state save it first and restore it at
 * the end.
 */
#include "theme/ChartPainter.h"

#include "core/ColorOpacity.h"
#include "theme/ChartPaths.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// The factor is held to 0...1 before it applies, so a strong fill never lifts a faint stroke.
QColor withCappedOpacity(const QColor& color, double opacity) {
    return withOpacity(color, std::clamp(opacity, 0.0, 1.0));
}

} // namespace

void fillUnderLine(QPainter& painter, const std::vector<QPointF>& points, double height, const QColor& stroke,
                   double fillOpacity) {
    // With no points the gradient just starts at 0; chartAreaPath then returns an empty path and
    // nothing is filled.
    double top = 0;
    if (!points.empty()) {
        // The y axis points down, so the smallest y is the highest point.
        top = std::min_element(points.begin(), points.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); })->y();
    }
    QLinearGradient gradient(QPointF(0, top), QPointF(0, height));
    // A fillOpacity of 0.18 gives 0.504 at the top, 0.27 halfway and 0.108 at the bottom.
    gradient.setColorAt(0, withCappedOpacity(stroke, std::min(fillOpacity * 2.8, 1.0)));
    gradient.setColorAt(0.5, withCappedOpacity(stroke, fillOpacity * 1.5));
    gradient.setColorAt(1, withCappedOpacity(stroke, fillOpacity * 0.6));
    QPainterPath area = chartAreaPath(points, true, height);
    // Under Qt's default odd-even rule, parts the outline winds round twice would stay empty.
    area.setFillRule(Qt::WindingFill);
    painter.fillPath(area, gradient);
}

void strokeLine(QPainter& painter, const std::vector<QPointF>& points, const QColor& color, double width) {
    // The path must start at the first point because addChartLine only appends to it. The call to
    // front() needs a non-empty vector; both callers here check for two points first.
    QPainterPath line(points.front());
    addChartLine(points, line, true);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(line, pen);
}

void paintSparkline(QPainter& painter, const QRectF& area, const SparklineSpec& spec) {
    const double w = area.width();
    const double h = area.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on 0,0 is the area's top left corner, so the grid, points and dot use plain widths
    // and heights.
    painter.translate(area.topLeft());
    if (spec.gridLines > 0) {
        QPen pen(spec.gridColor, 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        for (double y : sparklineGridYs(spec.gridLines, h)) {
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        }
    }
    // The points are laid out in the plot width, which depends on the end dot, while the grid
    // lines span the full width w.
    const double plotWidth = sparklinePlotWidth(w, spec.showsEndDot);
    const std::vector<QPointF> points = sparklinePoints(spec.samples, spec.scale, plotWidth, h);
    // One sample or none makes no line, so only the grid is left.
    if (points.size() >= 2) {
        if (spec.showFill) {
            fillUnderLine(painter, points, h, spec.stroke, spec.fillOpacity);
        }
        strokeLine(painter, points, spec.stroke, spec.lineWidth);
        if (spec.showsEndDot) {
            const QPointF centre = sparklineEndDotCentre(points.back(), h);
            // The faint halo goes down first and the solid dot on top of it; without NoPen both
            // would get an outline from the pen in force.
            painter.setPen(Qt::NoPen);
            painter.setBrush(withCappedOpacity(spec.stroke, 0.22));
            painter.drawEllipse(sparklineHaloRect(centre));
            painter.setBrush(spec.stroke);
            painter.drawEllipse(sparklineDotRect(centre));
        }
    }
    painter.restore();
}

void paintSparklineLine(QPainter& painter, const QRectF& area, const SparklineLineSpec& spec) {
    const std::vector<QPointF> points = sparklinePoints(spec.samples, spec.scale, area.width(), area.height());
    // Returning before save() keeps the painter's save and restore calls in balance.
    if (points.size() < 2) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    if (spec.fillOpacity > 0) {
        fillUnderLine(painter, points, area.height(), spec.stroke, spec.fillOpacity);
    }
    // spec.opacity fades the line only; the fill above has its own fillOpacity.
    strokeLine(painter, points, withCappedOpacity(spec.stroke, spec.opacity), spec.lineWidth);
    painter.restore();
}

double meterFraction(double pct) {
    // A pct of -5 gives 0, and 42 gives 0.42.
    if (pct < 100) {
        return std::max(pct, 0.0) / 100.0;
    }
    return 1.0; // 100 and up, and NaN
}

void paintMeterBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color, const QColor& track) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = area.height() * 0.5;
    painter.setBrush(track);
    painter.drawRoundedRect(area, radius, radius);
    // The clamp keeps the fill within the track: on a width of 200, a fraction of 0.25 fills 50
    // and 1.3 fills 200.
    const double width = area.width() * std::clamp(fraction, 0.0, 1.0);
    if (width > 0) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(area.left(), area.top(), width, area.height()), radius, radius);
    }
    painter.restore();
}

void paintVBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color, const QColor& track,
               double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(area, radius, radius);
    const double height = area.height() * std::clamp(fraction, 0.0, 1.0);
    if (height > 0) {
        painter.setBrush(color);
        // QRectF's bottom() is top plus height, so subtracting the fill height makes the bar grow
        // upward from the track's lower edge.
        painter.drawRoundedRect(QRectF(area.left(), area.bottom() - height, area.width(), height), radius, radius);
    }
    painter.restore();
}

} // namespace kestrevane
