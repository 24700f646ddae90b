#pragma once
// Where the scrub chart puts its samples, which sample the pointer is over and what the readout
// says. Pure functions; every rounding is half away from zero and never converts a non-finite
// value to an integer.
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kestrevane {

// Samples stand on x from 0 to the plot width; the rightmost 3 hold none.
double scrubPlotWidth(double width);
// The inset kept at the top and bottom of the line.
double scrubInset(double height);
// x of sample i among n: newest at the right edge, `slotCount` - 1 steps across (below 2 slotCount: the
// samples spread over the whole plot).
double scrubSampleX(int index, int count, double plotWidth, int slotCount);

// The line's points; none when the span is not a finite positive number, the bottom is not
// finite or any sample is not. One sample gives a 1-wide flat segment at the right edge.
std::vector<QPointF> scrubSeriesPoints(std::span<const double> samples, double maxValue, double minValue,
                                       double width, double height, int slotCount);

// The sample under the pointer at `x` in a chart `width` wide, or none (fewer than 2 samples, or
// more than 4 left of the oldest sample).
std::optional<int> scrubIndexForHover(double x, int count, double width, int slotCount);

// "now" for the newest sample, else "−Ns" with N = secondsPerSample x samples back.
QString scrubTimeText(int index, int count, double secondsPerSample);

// The value part of the readout: fmt(primary) (with " · " and fmt2(secondary) when both series
// are read and the index exists in the second); a non-finite sample reads "—".
QString scrubValueText(int index, std::span<const double> primary, std::span<const double> secondary, bool hasTwo,
                       const std::function<QString(double)>& fmt, const std::function<QString(double)>& fmt2);

// Centre of the marker on the scrubbed sample; none for a non-finite sample.
std::optional<double> scrubMarkerY(double value, double maxValue, double minValue, double height);

// Centre x of the readout label: kept 44 from either edge (44 on a chart narrower than 88).
double scrubLabelCentreX(double x, double width);

} // namespace kestrevane
