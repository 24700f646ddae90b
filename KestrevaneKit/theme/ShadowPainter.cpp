/*
 * Paints soft shadows by rasterising the shape into an alpha mask, blurring the mask and tinting
 * it with the layer's colour. The work is done in device pixels, so the blur keeps its apparent
 * size on high-density screens, and the result is drawn back at logical size. Each layer gets its
 * own mask, and shadowExtent gives callers the margins to reserve around the shape.
 */
#include "theme/ShadowPainter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrevane {

namespace {

// One horizontal or vertical box-blur pass over an 8-bit alpha image.
void boxBlur(QImage& image, int radius, bool horizontal) {
    if (radius <= 0) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Holds the line's original values, because the pass writes in place and the running sum must
    // later subtract pixels that have already been overwritten.
    std::vector<int> buffer(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> uchar& {
            return horizontal ? image.scanLine(line)[i] : image.scanLine(i)[line];
        };
        for (int i = 0; i < length; ++i) {
            buffer[static_cast<std::size_t>(i)] = at(i);
        }
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) {
                sum += buffer[static_cast<std::size_t>(i)];
            }
        }
        for (int i = 0; i < length; ++i) {
            at(i) = static_cast<uchar>(sum / window);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) {
                sum -= buffer[static_cast<std::size_t>(out)];
            }
            if (in < length) {
                sum += buffer[static_cast<std::size_t>(in)];
            }
        }
    }
}

} // namespace

void paintShadowLayers(QPainter& painter, const QPainterPath& shape, const ShadowLayers& layers) {
    if (shape.isEmpty()) {
        return;
    }
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const ShadowLayer& layer : layers) {
        if (layer.color.alpha() == 0) {
            continue;
        }
        // A blur radius reads as a Gaussian of sigma = radius / 2; three box passes approximate it.
        const double sigma = std::max(layer.radius, 0.0) / 2.0 * scale;
        // For a layer radius of 8 at scale 1, sigma is 4 and sqrt(65) / 2 = 4.03 rounds to a box
        // radius of 4.
        const int box = sigma > 0 ? static_cast<int>(std::round(std::sqrt(4.0 * sigma * sigma + 1.0) / 2.0)) : 0;
        // Each of the three passes spreads the shape by up to box pixels, so this border keeps the
        // blur from being cut at the mask's edge; a box of 4 gives 14.
        const int pad = box * 3 + 2;
        const QRectF bounds = shape.boundingRect();
        const QSize size(static_cast<int>(std::ceil(bounds.width() * scale)) + 2 * pad,
                         static_cast<int>(std::ceil(bounds.height() * scale)) + 2 * pad);
        // A layer whose mask would exceed 8192 device pixels on a side is left out, which bounds
        // the memory used; the other layers are still drawn.
        if (size.width() <= 0 || size.height() <= 0 || size.width() > 8192 || size.height() > 8192) {
            continue;
        }
        QImage mask(size, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(pad, pad);
            p.scale(scale, scale);
            // Brings the shape's top-left corner to (pad, pad) in the mask, wherever the shape
            // lies in the painter's coordinates.
            p.translate(-bounds.topLeft());
            p.fillPath(shape, Qt::black);
        }
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(mask, box, true);
            boxBlur(mask, box, false);
        }
        QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(layer.color);
        {
            QPainter p(&tinted);
            // DestinationIn keeps the fill's colour and multiplies its alpha by the mask's, so a
            // half-transparent layer colour stays half as strong under full coverage.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, mask);
        }
        tinted.setDevicePixelRatio(scale);
        // The image now has logical size, so the border, counted in device pixels, is divided by
        // the scale before it is taken off.
        const QPointF origin = bounds.topLeft() + QPointF(layer.x, layer.y) - QPointF(pad / scale, pad / scale);
        painter.drawImage(origin, tinted);
    }
}

QMarginsF shadowExtent(const ShadowLayers& layers) {
    QMarginsF extent;
    for (const ShadowLayer& layer : layers) {
        // 1.5 times the radius is three sigma. Radius 8 with y offset 2 gives r = 12, so 10 above
        // and 14 below. The margins start at 0, so a large offset cannot make one negative.
        const double r = std::max(layer.radius, 0.0) * 1.5;
        extent.setLeft(std::max(extent.left(), std::ceil(r - layer.x)));
        extent.setRight(std::max(extent.right(), std::ceil(r + layer.x)));
        extent.setTop(std::max(extent.top(), std::ceil(r - layer.y)));
        extent.setBottom(std::max(extent.bottom(), std::ceil(r + layer.y)));
    }
    return extent;
}

} // namespace kestrevane
