#pragma once
// Drawing of the strip's small charts into a canvas at the painter's origin, `width` × `height`
// points. Every data-dependent coordinate is snapped to device pixels at `scale`.
#include "core/CPUCoreKind.h"
#include "strip/StripChartGeometry.h"
#include "strip/StripInk.h"

#include <QColor>

#include <optional>
#include <span>

class QPainter;

namespace kestrevane {

struct StripCanvas {
    double width = 36;
    double height = 18;
    double scale = 1;
    bool dark = true;

    QRectF plot() const { return stripPlotRect(width, height); }
    QColor gridColor(double factor = 1) const;
};

// The rounded frame every chart stands in; leaves the painter clipped to the plot.
void paintStripChartFrame(QPainter& painter, const StripCanvas& canvas);

void paintStripGraph(QPainter& painter, const StripCanvas& canvas, std::span<const double> samples,
                     std::span<const double> lowerSamples, const StripInk& ink, std::optional<StripRange> range);

void paintStripMirroredGraph(QPainter& painter, const StripCanvas& canvas, std::span<const double> primary,
                             std::span<const double> secondary, const StripInk& primaryInk,
                             const StripInk& secondaryInk, bool bars);

void paintStripBarHistory(QPainter& painter, const StripCanvas& canvas, std::span<const double> samples,
                          std::span<const double> lowerSamples, const StripInk& ink, std::optional<StripRange> range,
                          int bucketSize, bool prebucketed);

void paintStripCoreBars(QPainter& painter, const StripCanvas& canvas, std::span<const double> loads,
                        std::span<const CPUCoreKind> kinds, const StripInk& performance, const StripInk& efficiency);

void paintStripLevelScreen(QPainter& painter, const StripCanvas& canvas, double level, const StripInk& ink);

// The broken zigzag with a slash shown for an unavailable chart, in `area` (at most 8 pt high).
void paintStripChartPlaceholder(QPainter& painter, const QRectF& area, const QColor& color);

// The 9 × 9 loading arc centred in `area`, turned by `degrees`.
void paintStripLoadingIndicator(QPainter& painter, const QRectF& area, const QColor& color, double degrees);

} // namespace kestrevane
