#pragma once
// Path builders shared by every chart: monotone smoothed lines, areas and bands.
#include <QPainterPath>
#include <QPointF>
#include <span>
#include <vector>

namespace kestrevane {

// One tangent slope (dy/dx) per point, limited so that the curve never overshoots its points.
std::vector<double> monotoneTangents(std::span<const QPointF> points);

// Appends segments through `points` to a path that is already at the first point: straight when
// `smooth` is off or there are only two points, monotone cubic curves otherwise.
void addChartLine(std::span<const QPointF> points, QPainterPath& path, bool smooth);

// The closed area between the line through `points` and the horizontal line y = baseline.
QPainterPath chartAreaPath(std::span<const QPointF> points, bool smooth, double baseline);

// The closed band between two series of equal length (at least 2 points); empty otherwise.
QPainterPath chartBandPath(std::span<const QPointF> upper, std::span<const QPointF> lower, bool smooth);

} // namespace kestrevane
