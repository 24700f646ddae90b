/*
 * Paints the strip's small charts and its two status marks with QPainter. Each chart function
 * first calls paintStripChartFrame, which draws a cached frame and intersects the clip with the
 * plot, then fills the columns, bars or level on top of it. That clip is still set on return, so a
 * caller that goes on to paint elsewhere has to save and restore the painter around the chart. The
 * placeholder and the loading arc need no canvas and restore the painter themselves.
 */
#include "strip/StripChartPainter.h"

#include "core/ColorOpacity.h"

#include <QLinearGradient>
#include <QPainter>
#include <QBitmap>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kestrevane {

namespace {

QColor white(double a) { return withOpacity(QColor(255, 255, 255), a); }
QColor black(double a) { return withOpacity(QColor(0, 0, 0), a); }

// The vertical fade of every filled series: strongest at `from`, weakest at `to`.
QLinearGradient fade(const QColor& color, double from, double to, std::array<double, 3> opacities) {
    // Only y matters, and `from` may lie below `to`: the downward half of the mirrored graph
    // passes the plot's bottom as `from`, so its fade is strongest there.
    QLinearGradient gradient(0, from, 0, to);
    gradient.setColorAt(0, withOpacity(color, opacities[0]));
    gradient.setColorAt(0.5, withOpacity(color, opacities[1]));
    gradient.setColorAt(1, withOpacity(color, opacities[2]));
    return gradient;
}

constexpr std::array<double, 3> bodyFade{1, 0.84, 0.62};
// Each stop is 0.95 times the matching stop of bodyFade (0.84 × 0.95 = 0.798, 0.62 × 0.95 =
// 0.589); changing one set alone breaks that ratio.
constexpr std::array<double, 3> lowerFade{0.95, 0.798, 0.589};

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QColor StripCanvas::gridColor(double factor) const { return dark ? white(0.11 * factor) : black(0.09 * factor); }

namespace {

// The frame of one canvas size, drawn once: its pixels and the plot's rounded clip in device
// pixels (the strip draws dozens of frames per paint; rounded paths are slow to rasterise).
struct FrameAssets {
    QImage image;
    QRegion clip;
};

const FrameAssets& frameAssets(const StripCanvas& canvas) {
    using Key = std::tuple<double, double, double, bool>;
    // Entries stay for the whole run, one per size, scale and theme. std::map leaves existing
    // nodes in place on insertion, so references handed out earlier remain valid.
    static std::map<Key, FrameAssets> cache;
    // A scale below 1 counts as 1. paintStripChartFrame clamps in the same way, so the ratio it
    // tests is the one the region was built for.
    const double s = std::max(canvas.scale, 1.0);
    const Key key{canvas.width, canvas.height, s, canvas.dark};
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    // Rounding up covers a partial last pixel: 36 × 18 at scale 1.25 is 45 × 22.5, so the image
    // gets 45 × 23 pixels.
    const QSize pixels(static_cast<int>(std::ceil(canvas.width * s)), static_cast<int>(std::ceil(canvas.height * s)));
    FrameAssets assets;
    assets.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    assets.image.setDevicePixelRatio(s);
    assets.image.fill(Qt::transparent);
    QPainter painter(&assets.image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer(0, 0, canvas.width, canvas.height);
    painter.fillPath(rounded(outer, 4), canvas.dark ? black(0.42) : black(0.09));
    painter.setPen(QPen(canvas.dark ? white(0.13) : black(0.11), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a point of inset keeps the 1 pt pen wholly inside the canvas; the radius shrinks by the
    // same half, from 4 to 3.5.
    painter.drawPath(rounded(outer.adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
    painter.end();

    // The mask keeps a device pixel ratio of 1 and its painter is scaled by hand, so that the
    // region made from it counts device pixels.
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.scale(s, s);
    maskPainter.fillPath(rounded(canvas.plot(), 3), Qt::black); // aliased, as Qt clips paths
    maskPainter.end();
    assets.clip = QRegion(QBitmap::fromImage(mask.createAlphaMask()));
    return cache.emplace(key, std::move(assets)).first->second;
}

} // namespace

void paintStripChartFrame(QPainter& painter, const StripCanvas& canvas) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const FrameAssets& assets = frameAssets(canvas);
    painter.drawImage(QPointF(0, 0), assets.image);
    const QTransform world = painter.worldTransform();
    const double s = std::max(canvas.scale, 1.0);
    // The region fits only a painter that does no more than translate and whose device has the
    // scale it was made for. With another transform, another ratio or no device, the plot is
    // clipped by its path instead.
    if (world.type() <= QTransform::TxTranslate && painter.device() != nullptr &&
        std::abs(painter.device()->devicePixelRatioF() - s) < 1e-9) {
        // The region is in device pixels: undo the scale for the moment it is set.
        painter.setWorldTransform(QTransform(1 / s, 0, 0, 1 / s, world.dx(), world.dy()));
        painter.setClipRegion(assets.clip, Qt::IntersectClip);
        painter.setWorldTransform(world);
    } else {
        painter.setClipPath(rounded(canvas.plot(), 3), Qt::IntersectClip);
    }
}

void paintStripGraph(QPainter& painter, const StripCanvas& canvas, std::span<const double> samples,
                     std::span<const double> lowerSamples, const StripInk& ink, std::optional<StripRange> range) {
    paintStripChartFrame(painter, canvas);
    const QRectF p = canvas.plot();
    const double px = 1.0 / std::max(canvas.scale, 1.0);
    const QColor grid = canvas.gridColor();
    for (const double y : stripGridRows(p, canvas.scale)) {
        for (const double x : stripGridColumns(p)) {
            painter.fillRect(QRectF(x, y, px, px), grid);
        }
    }
    const std::vector<StripColumn> columns =
        stripGraphColumns(p, samples, lowerSamples, range, ink.lower.has_value(), canvas.scale);
    if (columns.empty()) {
        return;
    }
    // Neighbouring 1 pt columns have to meet without seams; antialiasing would blend the edges
    // that fall inside a device pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One gradient spans the whole plot, so the shade at a given height is the same in a tall
    // column and a short one.
    const QBrush area(fade(ink.body, p.top(), p.bottom(), bodyFade));
    for (const StripColumn& c : columns) {
        painter.fillRect(QRectF(c.x, c.top, 1, p.bottom() - c.top), area);
    }
    if (ink.lower) {
        const QBrush band(fade(*ink.lower, p.top(), p.bottom(), lowerFade));
        for (const StripColumn& c : columns) {
            if (c.lowerTop) {
                painter.fillRect(QRectF(c.x, *c.lowerTop, 1, p.bottom() - *c.lowerTop), band);
            }
        }
    }
    // The step line, 1 pt wide with mitred joins: a 1 × 1 square per sample and, where the level
    // changes, the vertical joint centred on the column boundary.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const StripColumn& c = columns[i];
        painter.fillRect(QRectF(c.x, c.top, 1, 1), ink.edge);
        if (i > 0 && columns[i - 1].top != c.top) {
            const double top = std::min(columns[i - 1].top, c.top);
            // The extra point takes in the square of the lower level: for tops 4 and 9 the joint
            // runs from 4 to 10, closing the corner at both ends.
            const double bottom = std::max(columns[i - 1].top, c.top) + 1;
            painter.fillRect(QRectF(c.x - 0.5, top, 1, bottom - top), ink.edge);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
}

// Primary values grow up and secondary values grow down from the centre line. Both are normalised
// against one mirroredScale, so the two directions can be compared by eye.
void paintStripMirroredGraph(QPainter& painter, const StripCanvas& canvas, std::span<const double> primary,
                             std::span<const double> secondary, const StripInk& primaryInk,
                             const StripInk& secondaryInk, bool bars) {
    paintStripChartFrame(painter, canvas);
    const QRectF p = canvas.plot();
    const double mid = stripSnap(p.center().y(), canvas.scale);
    painter.fillRect(QRectF(p.left(), mid - 0.5, p.width(), 1), canvas.gridColor(1.6));

    if (bars) {
        const StripBarLayout layout = stripBarLayout(p);
        const std::vector<double> up = bucketStripSamples(primary, layout.count, 5);
        const std::vector<double> down = bucketStripSamples(secondary, layout.count, 5);
        const double scaleTop = mirroredScale(up, down);
        const QRectF g = p.adjusted(1.5, 1.5, -1.5, -1.5);
        // The halves end 1 pt from `mid`, which leaves half a point clear on either side of the 1
        // pt centre line.
        const QRectF upper(g.left(), g.top(), g.width(), mid - 1 - g.top());
        const QRectF lower(g.left(), mid + 1, g.width(), g.bottom() - mid - 1);
        const double baseOpacity = painter.opacity();
        const auto drawSeries = [&](const std::vector<double>& raw, const QRectF& half, bool upward,
                                    const StripInk& ink) {
            const std::vector<double> values = normalizeStripSamples(raw, StripRange{0, scaleTop});
            const int m = static_cast<int>(values.size());
            for (int i = 0; i < m; ++i) {
                // A short series is aligned to the right: 4 values in 6 slots take slots 2 to 5.
                const int slot = layout.count - m + i;
                const double x = layout.x0 + 5.0 * slot;
                // A zero value still shows as a 3 pt stub. The limit to the half's height is
                // applied last, so it wins over that minimum in a very low plot.
                const double h = std::min(std::max(3.0, stripSnap(half.height() * values[static_cast<std::size_t>(i)],
                                                                  canvas.scale)),
                                          half.height());
                const QRectF rect(x, upward ? half.bottom() - h : half.top(), 3, h);
                // Bars grow more opaque to the right: five of them get 0.45, 0.5875, 0.725, 0.8625
                // and 1. A single bar is handled apart because m - 1 would be a zero divisor.
                painter.setOpacity(baseOpacity * (m == 1 ? 1.0 : (static_cast<double>(i) / (m - 1)) * 0.55 + 0.45));
                painter.fillPath(rounded(rect, 1.5), ink.body);
            }
            painter.setOpacity(baseOpacity);
        };
        drawSeries(up, upper, true, primaryInk);
        drawSeries(down, lower, false, secondaryInk);
        return;
    }

    // A sample takes a 1 pt column, so only as many are kept as whole points fit the plot: 33 for
    // a width of 33.5, and at least one.
    const std::size_t keep = static_cast<std::size_t>(std::max(std::floor(p.width()), 1.0));
    const auto kept = [keep](std::span<const double> series) {
        return lastStripSamples(finiteStripSamples(series), keep);
    };
    const std::vector<double> up = kept(primary);
    const std::vector<double> down = kept(secondary);
    const double scaleTop = mirroredScale(up, down);
    const double unit = std::max(mid - p.top() - 0.5, 1.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto drawColumns = [&](const std::vector<double>& raw, bool upward, const StripInk& ink) {
        const std::vector<double> values = normalizeStripSamples(raw, StripRange{0, scaleTop});
        const double count = static_cast<double>(values.size());
        const QBrush body(upward ? fade(ink.body, p.top(), mid, bodyFade) : fade(ink.body, p.bottom(), mid, bodyFade));
        std::vector<QRectF> tips;
        for (std::size_t j = 0; j < values.size(); ++j) {
            const double x = p.right() - count + static_cast<double>(j);
            const double z = stripSnap(unit * values[j], canvas.scale);
            // A value that snaps to nothing gets neither body nor tip; a tip alone would look like
            // a small reading.
            if (z <= 0) {
                continue;
            }
            // The tip is the outermost point of the column. With mid 9 and z 4 the upward body
            // covers 4.5 to 8.5 with its tip from 4.5; the downward body covers 9.5 to 13.5 with
            // its tip from 12.5.
            if (upward) {
                painter.fillRect(QRectF(x, mid - 0.5 - z, 1, z), body);
                tips.emplace_back(x, mid - 0.5 - z, 1, 1);
            } else {
                painter.fillRect(QRectF(x, mid + 0.5, 1, z), body);
                tips.emplace_back(x, mid + 0.5 + z - 1, 1, 1);
            }
        }
        for (const QRectF& tip : tips) {
            painter.fillRect(tip, ink.edge);
        }
    };
    drawColumns(up, true, primaryInk);
    drawColumns(down, false, secondaryInk);
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void paintStripBarHistory(QPainter& painter, const StripCanvas& canvas, std::span<const double> samples,
                          std::span<const double> lowerSamples, const StripInk& ink, std::optional<StripRange> range,
                          int bucketSize, bool prebucketed) {
    paintStripChartFrame(painter, canvas);
    const std::vector<StripBar> bars = stripBarHistoryBars(canvas.plot(), samples, lowerSamples, range, bucketSize,
                                                           prebucketed, ink.lower.has_value(), canvas.scale);
    const double baseOpacity = painter.opacity();
    for (const StripBar& bar : bars) {
        painter.setOpacity(baseOpacity * bar.opacity);
        const QPainterPath shape = rounded(bar.rect, 1.5);
        painter.fillPath(shape, ink.body);
        if (bar.lowerHeight > 0 && ink.lower) {
            // The lower part is cut to the bar's rounded outline. Without the matching restore the
            // clips would intersect from bar to bar, and the bars after this one would vanish.
            painter.save();
            painter.setClipPath(shape, Qt::IntersectClip);
            painter.fillRect(QRectF(bar.rect.left(), bar.rect.bottom() - bar.lowerHeight, 3, bar.lowerHeight),
                             *ink.lower);
            painter.restore();
        }
    }
    painter.setOpacity(baseOpacity);
}

void paintStripCoreBars(QPainter& painter, const StripCanvas& canvas, std::span<const double> loads,
                        std::span<const CPUCoreKind> kinds, const StripInk& performance, const StripInk& efficiency) {
    paintStripChartFrame(painter, canvas);
    for (const StripCoreBar& bar : stripCoreBars(canvas.plot(), loads, kinds, canvas.scale)) {
        const double radius = bar.rect.width() / 2;
        painter.fillPath(rounded(bar.rect, radius), bar.efficiency ? efficiency.body : performance.body);
    }
}

void paintStripLevelScreen(QPainter& painter, const StripCanvas& canvas, double level, const StripInk& ink) {
    paintStripChartFrame(painter, canvas);
    const QRectF e = canvas.plot().adjusted(1, 1, -1, -1);
    painter.fillPath(rounded(e, 2), canvas.dark ? white(0.07) : black(0.06));
    const double fill = stripLevelFillWidth(level, e.width(), canvas.scale);
    if (fill > 0) {
        // A level above zero is drawn at least 2 pt wide, so a fill of 0.5 is still visible.
        const QRectF bar(e.left(), e.top(), std::max(fill, 2.0), e.height());
        painter.fillPath(rounded(bar, 2), QBrush(fade(ink.body, e.top(), e.bottom(), bodyFade)));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(bar.left(), bar.top(), bar.width(), 1), ink.edge);
        painter.fillRect(QRectF(bar.right() - 1, bar.top(), 1, bar.height()), withOpacity(ink.edge, 0.7));
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The quarter ticks come last so that they show over the fill. With a left edge of 2 and a
    // width of 32 they stand at 10, 18 and 26.
    for (const double fraction : {0.25, 0.5, 0.75}) {
        const double x = stripSnap(e.left() + fraction * e.width(), canvas.scale);
        painter.fillRect(QRectF(x, e.bottom() - 3, 1, 3), canvas.gridColor(2.2));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void paintStripChartPlaceholder(QPainter& painter, const QRectF& area, const QColor& color) {
    const double w = area.width();
    const double h = std::min(area.height(), 8.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Centres the mark: in an area 18 pt high, h is 8 and the origin moves 9 - 4 = 5 pt down.
    painter.translate(area.left(), area.center().y() - h / 2);
    QPainterPath zigzag;
    zigzag.moveTo(1, 0.72 * h);
    zigzag.lineTo(0.27 * w, 0.43 * h);
    zigzag.lineTo(0.39 * w, 0.58 * h);
    // Starting a second subpath leaves a gap between 0.39 and 0.64 of the width, where the slash
    // passes.
    zigzag.moveTo(0.64 * w, 0.68 * h);
    zigzag.lineTo(0.78 * w, 0.36 * h);
    zigzag.lineTo(std::max(w - 1, 1.0), 0.48 * h);
    painter.strokePath(zigzag, QPen(color, 1.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath slash;
    slash.moveTo(0.43 * w, h - 0.5);
    slash.lineTo(0.59 * w, 0.5);
    painter.strokePath(slash, QPen(color, 1.35, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.restore();
}

void paintStripLoadingIndicator(QPainter& painter, const QRectF& area, const QColor& color, double degrees) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle(area.center().x() - 4.5, area.center().y() - 4.5, 9, 9);
    painter.setPen(QPen(color, 1.25, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // Qt turns counter-clockwise from three o'clock; the arc runs clockwise from there.
    const double start = 0.08 * 360 + degrees;
    const double span = (0.76 - 0.08) * 360;
    // drawArc takes sixteenths of a degree and counts counter-clockwise as positive, hence the
    // minus signs. With `degrees` 0, the start of 28.8 and the span of 244.8 become -461 and
    // -3917.
    painter.drawArc(circle, static_cast<int>(std::lround(-start * 16)), static_cast<int>(std::lround(-span * 16)));
    painter.restore();
}

} // namespace kestrevane
