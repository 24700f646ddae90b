/*
 * Keeps the chart's drawing in transparent images and redraws them when their inputs change. The
 * prepare methods compare the wanted look with the stored one, paint fresh images if it differs
 * and remember what they painted; the draw methods then lay the images down in array order. For
 * the runs, old and new images are also compared pixel by pixel, so that the caller learns which
 * columns changed.
 */
#include "history/HistoryChartLayers.h"

#include "history/HistoryChartGeometry.h"
#include "history/HistoryPaint.h"
#include "theme/ChartPaths.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrevane {

namespace {

using L = HistoryChartLayout;

// Rounds the device size up so that a fractional ratio cuts nothing off: 502 points at 1.25 need
// 627.5 pixels and get 628. With the ratio set on the image, painters work in points, and the
// transparent fill lets lower layers show through.
QImage clearImage(QSize size, double ratio)
{
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * ratio)),
                       static_cast<int>(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

std::optional<std::pair<int, int>> historyChangedColumns(const QImage& before, const QImage& after)
{
    // Images that can't be compared count as changed over the full width of the wider one.
    if (before.size() != after.size() || before.format() != after.format())
        return std::pair(0, std::max(before.width(), after.width()) - 1);
    const int width = after.width();
    // Each pixel is read as 32 bits, so both images must have a 32-bit format, as those from
    // clearImage() do.
    const auto bytes = static_cast<std::size_t>(width) * 4;
    int first = width;
    int last = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
        if (std::memcmp(a, b, bytes) == 0)
            continue;
        // The row is known to differ, so both scans stop at a differing pixel and need no bounds
        // check.
        int left = 0;
        while (a[left] == b[left])
            ++left;
        int right = width - 1;
        while (a[right] == b[right])
            --right;
        first = std::min(first, left);
        last = std::max(last, right);
    }
    if (last < 0)
        return std::nullopt;
    return std::pair(first, last);
}

void HistoryChartLayers::paintCard(QPainter& card, QPainter& grid, QSize size, const Theme& theme)
{
    const double w = size.width();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, size.height()), 10, 10);
    card.fillPath(shape, theme.tile);

    // The grid and the baseline.
    QPen dashed(theme.hair, 0.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dashes in pen widths, so dividing by the 0.5 width gives 2 points drawn and 3
    // left open.
    dashed.setDashPattern({2 / 0.5, 3 / 0.5});
    grid.setPen(dashed);
    for (double f : {0.25, 0.5, 0.75, 1.0}) {
        const double y = L::bottom - f * L::plotH;
        grid.drawLine(QPointF(L::padL, y), QPointF(w - L::padR, y));
    }
    grid.setPen(QPen(theme.hair, 1));
    grid.drawLine(QPointF(L::padL, L::bottom + 0.5), QPointF(w - L::padR, L::bottom + 0.5));
}

void HistoryChartLayers::paintRuns(QPainter& band, QPainter& area, QPainter& line, const HistoryRunsLook& look)
{
    const QColor c = look.colour;
    const auto x = [&look](const Date& date) { return L::padL + L::plotW * look.model.fraction(date); };
    const auto y = [&look](double v) { return historyYPosition(v, look.lower, look.upper); };
    // Each segment is drawn by itself, so nothing bridges the gaps between runs.
    for (const auto& segment : look.model.segments) {
        std::vector<QPointF> points;
        points.reserve(segment.size());
        for (const auto& point : segment)
            points.emplace_back(x(point.date), y(point.average));
        if (points.size() >= 2) {
            // The band needs at least one point that merges several samples and has some height; a
            // run of single samples gets none, even where their peaks exceed their averages.
            const bool spread = std::any_of(segment.begin(), segment.end(),
                                            [](const auto& point) { return point.samples >= 2 && point.high > point.low; });
            if (spread) {
                std::vector<QPointF> upper;
                std::vector<QPointF> lower;
                for (const auto& point : segment) {
                    upper.emplace_back(x(point.date), y(point.high));
                    lower.emplace_back(x(point.date), y(point.low));
                }
                band.fillPath(chartBandPath(upper, lower, true), historyColourAt(c, 0.13));
            }
            QPainterPath fill;
            // The area rises from the baseline to the first point, follows the same curve as the
            // line and drops back at the last point, so its upper edge matches the stroke.
            fill.moveTo(points.front().x(), L::bottom);
            fill.lineTo(points.front());
            addChartLine(points, fill, true);
            fill.lineTo(points.back().x(), L::bottom);
            fill.closeSubpath();
            // The smallest y is the run's highest point, so each run's gradient fades over its own
            // height.
            double top = L::bottom;
            for (const QPointF& point : points)
                top = std::min(top, point.y());
            QLinearGradient gradient(QPointF(0, top), QPointF(0, L::bottom));
            gradient.setColorAt(0, historyColourAt(c, 0.364));
            gradient.setColorAt(0.5, historyColourAt(c, 0.195));
            gradient.setColorAt(1, historyColourAt(c, 0.078));
            area.fillPath(fill, gradient);
            QPainterPath path;
            path.moveTo(points.front());
            addChartLine(points, path, true);
            line.strokePath(path, QPen(c, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else if (points.size() == 1) {
            // A single point has no length to stroke, so it is shown as a dot of radius 2.
            line.setPen(Qt::NoPen);
            line.setBrush(c);
            line.drawEllipse(points.front(), 2, 2);
        }
    }
}

bool HistoryChartLayers::prepareBackground(QSize size, double ratio, const Theme& theme)
{
    // The tile and hair colours are the ones paintCard() takes from the theme; a further colour
    // used there must join this key, or the stale image would stay.
    const Background wanted{size, ratio, theme.tile, theme.hair};
    if (background_ == wanted)
        return false;
    for (QImage& image : backgroundImages_)
        image = clearImage(size, ratio);
    {
        // The inner scope ends both painters before the images are put to use.
        QPainter card(&backgroundImages_[0]);
        QPainter grid(&backgroundImages_[1]);
        card.setRenderHint(QPainter::Antialiasing);
        grid.setRenderHint(QPainter::Antialiasing);
        paintCard(card, grid, size, theme);
    }
    background_ = wanted;
    return true;
}

QRect HistoryChartLayers::prepareRuns(QSize size, double ratio, const HistoryRunsLook& look)
{
    const QRect whole(QPoint(0, 0), size);
    // Stored images serve for comparison only while runs are held and were drawn at this size and
    // ratio.
    const bool comparable = runs_ && runsSize_ == size && ratio_ == ratio;
    if (comparable && *runs_ == look)
        return {};
    // The new runs are painted into separate images because the old ones are still needed for the
    // comparison.
    std::array<QImage, 3> images;
    for (QImage& image : images)
        image = clearImage(size, ratio);
    {
        QPainter band(&images[0]);
        QPainter area(&images[1]);
        QPainter line(&images[2]);
        for (QPainter* painter : {&band, &area, &line})
            painter->setRenderHint(QPainter::Antialiasing);
        paintRuns(band, area, line, look);
    }
    QRect changed = whole;
    if (comparable) {
        std::optional<std::pair<int, int>> columns;
        for (std::size_t i = 0; i < images.size(); ++i) {
            // The result spans the changes of all three layers: columns 100 to 140 in one and 90
            // to 120 in another give 90 to 140.
            if (const auto layer = historyChangedColumns(runImages_[i], images[i]))
                columns = columns ? std::pair(std::min(columns->first, layer->first), std::max(columns->second, layer->second))
                                  : *layer;
        }
        if (!columns) {
            changed = QRect();
        } else {
            // Device pixels to points, outwards.
            const int left = static_cast<int>(std::floor(columns->first / ratio));
            // The last column is inclusive, hence the + 1. At ratio 1.5, columns 100 to 140 become
            // 66 to 94 points. The intersection below trims what rounding adds beyond the chart's
            // edge.
            const int right = static_cast<int>(std::ceil((columns->second + 1) / ratio));
            changed = QRect(left, 0, right - left, size.height()).intersected(whole);
        }
    }
    runImages_ = std::move(images);
    runs_ = look;
    runsSize_ = size;
    ratio_ = ratio;
    return changed;
}

void HistoryChartLayers::clearRuns()
{
    // With no runs held, the next prepareRuns() has nothing to compare with and reports the whole
    // chart as changed.
    runs_.reset();
    runImages_ = {};
}

void HistoryChartLayers::drawBackground(QPainter& painter) const
{
    for (const QImage& image : backgroundImages_)
        painter.drawImage(QPointF(0, 0), image);
}

void HistoryChartLayers::drawRuns(QPainter& painter) const
{
    if (!runs_)
        return;
    for (const QImage& image : runImages_)
        painter.drawImage(QPointF(0, 0), image);
}

} // namespace kestrevane
