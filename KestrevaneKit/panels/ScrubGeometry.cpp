/*
 * Converts between samples, chart coordinates and readout texts without keeping any state.
 * scrubSeriesPoints and scrubIndexForHover are two directions of one mapping: both take the plot
 * width from scrubPlotWidth and count steps back from the newest sample at its right end. A change
 * to the spacing in one has to be made in the other, or the pointer will pick a sample other than
 * the one drawn beneath it.
 */
#include "panels/ScrubGeometry.h"

#include "core/SafeRounding.h"
#include "panels/PanelTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

bool allFinite(std::span<const double> samples) {
    return std::all_of(samples.begin(), samples.end(), [](double v) { return std::isfinite(v); });
}

// Values outside the scale are held at its edge. A zero, negative or NaN span gives 0, which
// avoids dividing by it.
double fraction(double value, double maxValue, double minValue) {
    const double span = maxValue - minValue;
    if (!(span > 0)) {
        return 0;
    }
    return std::clamp((value - minValue) / span, 0.0, 1.0);
}

} // namespace

double scrubPlotWidth(double width) { return std::max(width - 3, 1.0); }

// Under a height of 4 the inset shrinks to half the height, so the room left for the line never
// turns negative.
double scrubInset(double height) { return std::min(height / 2, 2.0); }

double scrubSampleX(int index, int count, double plotWidth, int slotCount) {
    if (slotCount < 2) {
        return count > 1 ? plotWidth / (count - 1) * index : plotWidth;
    }
    // Counting back from the newest sample keeps a part-filled window against the right edge. With
    // a plot 118 wide and 60 slots a step is 2, so the oldest of 10 samples stands at 118 - 9 * 2
    // = 100. More samples than slots give negative x for the oldest.
    return plotWidth - plotWidth / (slotCount - 1) * (count - 1 - index);
}

std::vector<QPointF> scrubSeriesPoints(std::span<const double> samples, double maxValue, double minValue,
                                       double width, double height, int slotCount) {
    const double span = maxValue - minValue;
    if (samples.empty() || !std::isfinite(span) || !(span > 0) || !std::isfinite(minValue) || !allFinite(samples)) {
        return {};
    }
    const double p = scrubPlotWidth(width);
    const double u = scrubInset(height);
    // Qt's y grows downwards, so larger values get smaller y: at height 72 the minimum lies at 70
    // and the maximum at 2.
    const auto y = [&](double v) { return (height - u) - (height - 2 * u) * fraction(v, maxValue, minValue); };
    if (samples.size() == 1) {
        return {QPointF(p - 1, y(samples[0])), QPointF(p, y(samples[0]))};
    }
    const int n = static_cast<int>(samples.size());
    std::vector<QPointF> points;
    points.reserve(samples.size());
    for (int i = 0; i < n; ++i) {
        points.emplace_back(scrubSampleX(i, n, p, slotCount), y(samples[static_cast<std::size_t>(i)]));
    }
    return points;
}

std::optional<int> scrubIndexForHover(double x, int count, double width, int slotCount) {
    const double p = scrubPlotWidth(width);
    if (count < 2 || !(width > 0) || !(p > 0) || !std::isfinite(x)) {
        return std::nullopt;
    }
    const double f = std::clamp(x / p, 0.0, 1.0);
    std::int64_t index = 0;
    double oldestX = 0;
    if (slotCount > 1) {
        // Inverts scrubSampleX. In a plot 118 wide with 60 slots and 10 samples, x = 110 is 4
        // steps back and gives index 5. At x = 98 it is 10 steps back, index -1, which is clamped
        // to 0; the check below accepts it because the oldest sample is at 100 and 4 of slack are
        // allowed.
        const std::int64_t k = safeRound((1 - f) * (slotCount - 1)).value_or(0);
        index = std::clamp<std::int64_t>(count - 1 - k, 0, count - 1);
        oldestX = p - p / (slotCount - 1) * (count - 1);
    } else {
        index = std::clamp<std::int64_t>(safeRound(f * (count - 1)).value_or(0), 0, count - 1);
    }
    if (x < oldestX - 4) {
        return std::nullopt;
    }
    return static_cast<int>(index);
}

QString scrubTimeText(int index, int count, double secondsPerSample) {
    if (index == count - 1) {
        return QString::fromUtf8(paneltexts::readoutNow);
    }
    // With 2 seconds per sample, index 56 of 60 is 3 samples back and reads as 6 seconds.
    const auto seconds = safeRound(secondsPerSample * (count - 1 - index));
    if (!seconds) {
        return noValueText();
    }
    return QString::fromUtf8(paneltexts::minusSign) + QString::number(*seconds) +
           QString::fromUtf8(paneltexts::secondsSuffix);
}

QString scrubValueText(int index, std::span<const double> primary, std::span<const double> secondary, bool hasTwo,
                       const std::function<QString(double)>& fmt, const std::function<QString(double)>& fmt2) {
    const auto text = [](double v, const std::function<QString(double)>& format) {
        if (!std::isfinite(v) || !format) {
            return noValueText();
        }
        return format(v);
    };
    if (index < 0 || static_cast<std::size_t>(index) >= primary.size()) {
        return noValueText();
    }
    QString value = text(primary[static_cast<std::size_t>(index)], fmt);
    // A second series shorter than the first is left out of the text for the indices it lacks,
    // rather than shown as a dash.
    if (hasTwo && static_cast<std::size_t>(index) < secondary.size()) {
        value += QString::fromUtf8(paneltexts::readoutSeparator) + text(secondary[static_cast<std::size_t>(index)], fmt2);
    }
    return value;
}

std::optional<double> scrubMarkerY(double value, double maxValue, double minValue, double height) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // On charts at least 4 high this matches the y of the line's points, so the marker sits on the
    // line.
    return height - 2 - (height - 4) * fraction(value, maxValue, minValue);
}

double scrubLabelCentreX(double x, double width) { return std::clamp(x, 44.0, std::max(width - 44, 44.0)); }

} // namespace kestrevane
