/*
 * Draws one or two sample series as filled lines and follows the pointer with a readout. A pointer
 * move passes through hoverAt, which keeps only a sample index in scrub_; painting later turns
 * that index back into an x, using the same geometry functions that place the line. New data
 * leaves the index alone, so it is checked against the current samples whenever it is read,
 * through scrubIndex. Painting goes from back to front: grid, fills, lines, then either the dot on
 * the newest sample or the readout.
 */
#include "panels/ScrubChart.h"

#include "core/SafeRounding.h"
#include "panels/ScrubGeometry.h"
#include "theme/ChartPainter.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// Multiplies the colour's own opacity instead of replacing it: a colour at 0.5 asked for 0.22 ends
// at 0.11.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace

ScrubChart::ScrubChart(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    // Without tracking, Qt sends move events only while a button is held, and plain hovering would
    // show no readout.
    setMouseTracking(true);
    setMinimumHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScrubChart::setData(ScrubChartData data) {
    // The same samples on the same scale draw the same picture; only the scrub readout uses the
    // formatters, so while scrubbing every new set repaints.
    const bool same = !scrub_ && data.primary == data_.primary && data.primaryMax == data_.primaryMax &&
                      data.primaryMin == data_.primaryMin && data.secondsPerSample == data_.secondsPerSample &&
                      data.secondary == data_.secondary && data.secondaryMax == data_.secondaryMax &&
                      data.hasTwo == data_.hasTwo && data.slotCount == data_.slotCount;
    // The comparison above has to come first, since this overwrites the old samples it reads. The
    // new data is stored even when no repaint follows, so the next readout uses the new
    // formatters.
    data_ = std::move(data);
    if (!same) {
        update();
    }
}

void ScrubChart::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

// scrub_ can outlive the samples it was chosen from. With index 40 kept and only 30 samples left,
// this returns none and the newest-sample dot comes back; once 41 samples exist the readout shows
// again without a pointer move.
std::optional<int> ScrubChart::scrubIndex() const {
    const int n = static_cast<int>(data_.primary.size());
    if (!scrub_ || n < 2 || *scrub_ < 0 || *scrub_ >= n) {
        return std::nullopt;
    }
    return scrub_;
}

std::optional<std::pair<QString, QString>> ScrubChart::readout() const {
    const auto index = scrubIndex();
    if (!index) {
        return std::nullopt;
    }
    const int n = static_cast<int>(data_.primary.size());
    return std::make_pair(
        scrubValueText(*index, data_.primary, data_.secondary, data_.hasTwo, data_.fmt, data_.fmt2),
        scrubTimeText(*index, n, data_.secondsPerSample));
}

void ScrubChart::hoverAt(std::optional<double> x) {
    const auto next =
        x ? scrubIndexForHover(*x, static_cast<int>(data_.primary.size()), width(), data_.slotCount) : std::nullopt;
    // Moves that stay on the same sample cause no repaint. Leaving the chart compares as a change
    // too, because an empty optional differs from any index.
    if (next != scrub_) {
        scrub_ = next;
        update();
    }
}

void ScrubChart::mouseMoveEvent(QMouseEvent* event) { hoverAt(event->position().x()); }

void ScrubChart::leaveEvent(QEvent*) { hoverAt(std::nullopt); }

void ScrubChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    const double w = width();
    const double h = height();

    QPen grid(theme.hair, 0.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    grid.setMiterLimit(10);
    grid.setDashPattern({2 / 0.5, 3 / 0.5}); // 2 on, 3 off, in units of the pen's width
    painter.setPen(grid);
    for (int k = 1; k <= 3; ++k) {
        // The quarter offset puts the half-unit pen's upper edge on a whole coordinate. At height
        // 72 the first line is centred on 18.25 and covers 18 to 18.5.
        const double y = std::round(h * k / 4) + 0.25;
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    }
    if (!(h > 0) || !std::isfinite(h)) {
        return;
    }

    // The points come back empty when the scale or a sample is unusable, hence the size checks
    // before each drawing step. Both fills go down before the lines they could tint, and the
    // primary line is stroked last so that it stays on top where the two cross.
    const auto primary =
        scrubSeriesPoints(data_.primary, data_.primaryMax, data_.primaryMin, w, h, data_.slotCount);
    const auto secondary = data_.hasTwo ? scrubSeriesPoints(data_.secondary, data_.secondaryMax, 0, w, h, data_.slotCount)
                                        : std::vector<QPointF>{};
    if (primary.size() >= 2) {
        fillUnderLine(painter, primary, h, theme.accent, 0.16); // 0.448, 0.24, 0.096
    }
    if (secondary.size() >= 2) {
        fillUnderLine(painter, secondary, h, theme.accentSoft, 0.12); // 0.336, 0.18, 0.072
        strokeLine(painter, secondary, theme.accentSoft, 1.4);
    }
    if (primary.size() >= 2) {
        strokeLine(painter, primary, theme.accent, 1.7);
    }

    const auto index = scrubIndex();
    if (!index && primary.size() >= 2) {
        // Keeps the solid dot, of radius 2.4, inside the chart: at height 72 its centre stays
        // between 2.4 and 69.6. The inner max keeps the upper bound from falling below the lower
        // one on charts under 4.8 high, which std::clamp does not allow.
        const QPointF last(primary.back().x(), std::clamp(primary.back().y(), 2.4, std::max(h - 2.4, 2.4)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.accent, 0.22));
        painter.drawEllipse(last, 10.08 / 2, 10.08 / 2);
        painter.setBrush(theme.accent);
        painter.drawEllipse(last, 4.8 / 2, 4.8 / 2);
    }
    // This does not depend on the line having points: one non-finite sample removes the whole
    // line, yet the other samples can still be read.
    if (index) {
        const int n = static_cast<int>(data_.primary.size());
        const double x = scrubSampleX(*index, n, scrubPlotWidth(w), data_.slotCount);
        paintReadout(painter, *index, x);
    }
}

// Needs an index that scrubIndex has just accepted: the sample is read without a bounds check and
// readout() is dereferenced without testing it.
void ScrubChart::paintReadout(QPainter& painter, int index, double x) {
    const Theme& theme = environment_.theme;
    const double h = height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(theme.text, 0.35));
    painter.drawRect(QRectF(x - 0.5, 0, 1, h));

    const double value = data_.primary[static_cast<std::size_t>(index)];
    if (const auto markerY = scrubMarkerY(value, data_.primaryMax, data_.primaryMin, h)) {
        painter.setBrush(theme.accent);
        painter.setPen(QPen(theme.text, 1.5));
        painter.drawEllipse(QPointF(x, *markerY), 3.5, 3.5);
    }

    const auto texts = readout();
    const QFont font = environment_.fonts.figure(9.5, QFont::Medium);
    const QFontMetricsF metrics(font);
    const double valueWidth = metrics.horizontalAdvance(texts->first);
    const double timeWidth = metrics.horizontalAdvance(texts->second);
    // Padding of 7 at each side and a gap of 5 between the texts; a value 30 wide and a time 20
    // wide make a box 69 wide. The text positions below repeat these numbers, so they must change
    // together.
    const QSizeF box(7 + valueWidth + 5 + timeWidth + 7, 3 + metrics.height() + 3);
    const QRectF label(QPointF(scrubLabelCentreX(x, width()) - box.width() / 2, 10 - box.height() / 2), box);
    const QColor ink = theme.isLight() ? QColor(250, 250, 252) : QColor(24, 25, 30);
    painter.setBrush(withAlpha(ink, 0.97));
    painter.setPen(QPen(theme.pbrd, 1));
    painter.drawRoundedRect(label, 6, 6);
    painter.setFont(font);
    // drawText takes the baseline, not the top of the text, so the ascent is added to the top
    // padding.
    const double baseline = label.top() + 3 + metrics.ascent();
    painter.setPen(theme.text);
    painter.drawText(QPointF(label.left() + 7, baseline), texts->first);
    painter.setPen(theme.sub);
    painter.drawText(QPointF(label.left() + 7 + valueWidth + 5, baseline), texts->second);
}

} // namespace kestrevane
