/*
 * Builds painter paths for chart lines, areas and bands. monotoneTangents works out a slope per
 * point, addChartLine turns the slopes into cubic segments, and chartAreaPath and chartBandPath
 * close an outline around such lines. The slopes assume x ascending, so addChartLine handles a
 * series that runs right to left by itself.
 */
#include "theme/ChartPaths.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

std::vector<double> monotoneTangents(std::span<const QPointF> points) {
    const std::size_t n = points.size();
    if (n == 0) {
        return {};
    }
    if (n == 1) {
        return {0.0};
    }
    std::vector<double> d(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double dx = points[k + 1].x() - points[k].x();
        // Points that share an x, or step backward, count as flat, which also avoids a division by
        // zero.
        d[k] = dx > 0 ? (points[k + 1].y() - points[k].y()) / dx : 0;
    }
    std::vector<double> m(n);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Where the neighbouring slopes differ in sign or one is flat, the point is a peak, a dip
        // or a plateau edge and gets a level tangent: slopes 2 and 4 give 3, but 2 and -4 give 0.
        m[i] = d[i - 1] * d[i] > 0 ? (d[i - 1] + d[i]) * 0.5 : 0;
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A flat segment needs level tangents at both ends to stay flat, and dividing by d[k]
        // below would fail.
        if (d[k] == 0) {
            m[k] = 0;
            m[k + 1] = 0;
            continue;
        }
        const double a = m[k] / d[k];
        const double b = m[k + 1] / d[k];
        if (a < 0) {
            m[k] = 0;
        }
        if (b < 0) {
            m[k + 1] = 0;
        }
        const double s = a * a + b * b;
        // Scales the pair back to a circle of radius 3, the limit that keeps the segment monotone.
        // Segment slopes 1 and 9 start with tangents 1, 5, 9; the first segment has s = 26, so its
        // tangents shrink to about 0.59 and 2.94.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            m[k] = d[k] * a * t;
            m[k + 1] = d[k] * b * t;
        }
    }
    return m;
}

void addChartLine(std::span<const QPointF> points, QPainterPath& path, bool smooth) {
    const std::size_t n = points.size();
    if (n < 2) {
        return;
    }
    if (!smooth || n == 2) {
        for (std::size_t i = 1; i < n; ++i) {
            path.lineTo(points[i]);
        }
        return;
    }
    std::vector<double> m;
    // The lower edge of a band arrives right to left. A slope dy/dx is the same in both
    // directions, so the tangents are computed on a reversed copy and only their order is turned
    // back.
    if (points.front().x() > points.back().x()) {
        std::vector<QPointF> reversed(points.rbegin(), points.rend());
        m = monotoneTangents(reversed);
        std::reverse(m.begin(), m.end());
    } else {
        m = monotoneTangents(points);
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const QPointF p = points[i];
        const QPointF q = points[i + 1];
        const double dx = q.x() - p.x();
        if (dx == 0) {
            path.lineTo(q);
            continue;
        }
        // The control points lie a third of dx from each end along its tangent: with dx = 3 and
        // slope 2 the first is 1 across and 2 in y from p.
        path.cubicTo(QPointF(p.x() + dx / 3, p.y() + dx * m[i] / 3), QPointF(q.x() - dx / 3, q.y() - dx * m[i + 1] / 3),
                     q);
    }
}

QPainterPath chartAreaPath(std::span<const QPointF> points, bool smooth, double baseline) {
    QPainterPath path;
    if (points.size() < 2) {
        return path;
    }
    path.moveTo(points.front().x(), baseline);
    path.lineTo(points.front());
    addChartLine(points, path, smooth);
    path.lineTo(points.back().x(), baseline);
    path.closeSubpath();
    return path;
}

QPainterPath chartBandPath(std::span<const QPointF> upper, std::span<const QPointF> lower, bool smooth) {
    QPainterPath path;
    if (upper.size() < 2 || lower.size() != upper.size()) {
        return path;
    }
    path.moveTo(upper.front());
    addChartLine(upper, path, smooth);
    // Walking the lower series backward takes the outline round the band instead of crossing it
    // diagonally.
    std::vector<QPointF> reversedLower(lower.rbegin(), lower.rend());
    path.lineTo(reversedLower.front());
    addChartLine(reversedLower, path, smooth);
    path.closeSubpath();
    return path;
}

} // namespace kestrevane
