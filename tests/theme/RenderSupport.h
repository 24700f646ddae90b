#pragma once
// Offscreen rendering of widgets for pixel probes and contact sheets.
#include <QColor>
#include <QImage>
#include <QLayout>
#include <QPainterPath>
#include <cstdlib>
#include <string>
#include <QWidget>

namespace themetest {

// Lays out and renders `widget` at `size` over `backdrop` (scale 1 unless given).
inline QImage render(QWidget& widget, QSize size, QColor backdrop = Qt::transparent, qreal scale = 1) {
    widget.resize(size);
    widget.ensurePolished();
    if (widget.layout()) {
        widget.layout()->activate();
    }
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(backdrop);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// True when two colours differ by at most `tolerance` in every channel (alpha included).
inline bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A fill no theme paints (a loud magenta): a view rendered over it shows it only where nothing
// was painted, which the running app shows as whatever its window left there (black, mostly).
inline QColor loudFill() { return QColor(255, 0, 255); }

// The first `limit` points inside `area` (logical pixels) where the loud fill shows through, or
// a translucent paint over it kept it magenta, as "x,y …" for a failure message; empty when
// every pixel there was painted.
inline std::string unpaintedPoints(const QImage& image, const QPainterPath& area, int limit = 6) {
    std::string points;
    int found = 0;
    const qreal s = image.devicePixelRatio();
    const QRect bounds = area.boundingRect().toAlignedRect();
    for (int y = bounds.top(); y <= bounds.bottom() && found < limit; ++y) {
        for (int x = bounds.left(); x <= bounds.right() && found < limit; ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const int px = static_cast<int>(centre.x() * s);
            const int py = static_cast<int>(centre.y() * s);
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height() || !area.contains(centre)) {
                continue;
            }
            const QColor colour = image.pixelColor(px, py);
            if (colour.alpha() < 250 || near(colour, loudFill(), 60)) {
                points += (found++ ? " " : "") + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return points;
}

inline QColor pixel(const QImage& image, double x, double y) {
    const qreal s = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
}

} // namespace themetest
