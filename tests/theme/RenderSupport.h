#pragma once
// Offscreen rendering of widgets for pixel probes and contact sheets.
#include <QColor>
#include <QImage>
#include <QLayout>
#include <cstdlib>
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

inline QColor pixel(const QImage& image, double x, double y) {
    const qreal s = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
}

} // namespace themetest
