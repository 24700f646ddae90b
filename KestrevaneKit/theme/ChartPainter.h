#pragma once
// One-pass drawing of the small charts and bars, usable with or without a widget.
#include "theme/SparklineGeometry.h"

#include <QColor>
#include <QRectF>
#include <optional>
#include <vector>

class QPainter;

namespace kestrevane {

struct SparklineSpec {
    std::vector<double> samples; // oldest first
    SparklineScale scale;        // maxV, minV, slot count
    QColor stroke;
    double lineWidth = 1.5;
    double fillOpacity = 0.18;
    bool showFill = true;
    int gridLines = 0;
    QColor gridColor;
    bool showsEndDot = false;

    friend bool operator==(const SparklineSpec&, const SparklineSpec&) = default;
};

struct SparklineLineSpec {
    std::vector<double> samples;
    SparklineScale scale;
    QColor stroke;
    double lineWidth = 1.5;
    double opacity = 1;
    double fillOpacity = 0; // a fill is drawn only above 0

    friend bool operator==(const SparklineLineSpec&, const SparklineLineSpec&) = default;
};

// Grid, gradient fill, smoothed line and end dot of a sparkline in `area`.
void paintSparkline(QPainter& painter, const QRectF& area, const SparklineSpec& spec);
// The bare line (and optional fill) of one of several overlaid series.
void paintSparklineLine(QPainter& painter, const QRectF& area, const SparklineLineSpec& spec);

// The gradient under a smoothed line down to `height`: `fillOpacity` x 2.8, 1.5 and 0.6 of the
// colour from the highest point down.
void fillUnderLine(QPainter& painter, const std::vector<QPointF>& points, double height, const QColor& stroke,
                   double fillOpacity);
// The smoothed line through `points` with round caps and joins.
void strokeLine(QPainter& painter, const std::vector<QPointF>& points, const QColor& color, double width);

// Share of a meter that is filled: 0 for pct <= 0, pct/100 below 100, 1 from 100 up (and for NaN).
double meterFraction(double pct);

// Horizontal meter: track and a leading fill `fraction` of the width, both with radius height/2.
void paintMeterBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color, const QColor& track);
// Vertical bar: track and a bottom-aligned fill `fraction` of the height.
void paintVBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color, const QColor& track,
               double radius);

} // namespace kestrevane
