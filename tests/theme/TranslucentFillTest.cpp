/*
 * Checks that the fill, stroke, band, brush and image helpers produce exactly the pixels of the
 * plain QPainter calls they stand for. Each comparison paints twice on equal patterned backdrops,
 * once by the plain call and once through the helper, and compares the whole images with ==. There
 * is no tolerance, so even a different rounding of one channel fails. Translucent colours matter
 * here because blending a pixel twice changes it, which an opaque colour would hide.
 */
#include "theme/TranslucentFill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrevane;

namespace {

// A backdrop whose every pixel differs from its neighbours, so a row painted twice or a pixel
// missed shows in the result.
QImage backdrop(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // One step right adds 37 to red and one step down adds 11, both modulo 256, so direct
            // neighbours differ in at least that channel.
            image.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * 7 + y * 53) % 256, (x + y) * 3 % 256));
        }
    }
    return image;
}

// Every call starts from the same backdrop for a given size, so two results can differ only
// through `paint`. The clip is set first and is therefore already active when a helper runs.
QImage painted(QSize size, const std::optional<QRect>& clip, const std::function<void(QPainter&)>& paint) {
    QImage image = backdrop(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (clip) {
        painter.setClipRect(*clip);
    }
    paint(painter);
    return image;
}

struct Shape {
    QRect rect;
    double radius;
    QColor color;
    std::optional<QRect> clip;
};

const Shape shapes[] = {
    {QRect(0, 0, 352, 809), 10, QColor(12, 14, 18, 230), std::nullopt},     // a panel's background
    {QRect(3, 5, 120, 300), 9, QColor(255, 255, 255, 13), std::nullopt},    // a tinted card
    {QRect(0, 0, 200, 64), 8, QColor(0, 0, 0, 11), std::nullopt},           // a chart's tile
    {QRect(2, 1, 90, 21), 10, QColor(40, 120, 255, 140), std::nullopt},     // shorter than its two ends
    {QRect(0, 0, 160, 400), 13.5, QColor(255, 0, 0, 90), std::nullopt},     // a radius between pixels
    {QRect(0, 0, 160, 400), 10, QColor(20, 200, 90), std::nullopt},         // opaque
    {QRect(0, 0, 300, 500), 10, QColor(0, 0, 0, 120), QRect(40, 90, 100, 333)},  // within a clip
    {QRect(1, 0, 1, 200), 0, QColor(0, 0, 0, 120), std::nullopt},           // one column, square
};

} // namespace

TEST(TranslucentFill, RoundedFillsAndStrokesPaintThePixelsOfTheirPaths) {
    for (const Shape& shape : shapes) {
        // QRect::right() is the last column inside the rectangle, so adding 4 leaves 3 spare
        // pixels beyond the right and bottom edges, where paint spilling out of the shape would
        // show. The first shape ends at column 351 and gets an image 355 wide.
        const QSize size(shape.rect.right() + 4, shape.rect.bottom() + 4);
        const QImage fillPath = painted(size, shape.clip, [&](QPainter& painter) {
            QPainterPath path;
            path.addRoundedRect(QRectF(shape.rect), shape.radius, shape.radius);
            painter.fillPath(path, shape.color);
        });
        const QImage fill = painted(size, shape.clip, [&](QPainter& painter) {
            fillRoundedRect(painter, shape.rect, shape.radius, shape.color);
        });
        EXPECT_TRUE(fill == fillPath) << "fill " << shape.rect.width() << "x" << shape.rect.height();

        const QImage strokePath = painted(size, shape.clip, [&](QPainter& painter) {
            painter.setPen(QPen(shape.color, 1));
            painter.setBrush(Qt::NoBrush);
            // A 1 px pen is centred on its path, so the path is moved in by half a pixel to keep
            // the line inside the rectangle. The radius shrinks by the same half: 9.5 on the path
            // gives 10 at the outer edge.
            painter.drawRoundedRect(QRectF(shape.rect).adjusted(0.5, 0.5, -0.5, -0.5), shape.radius - 0.5,
                                    shape.radius - 0.5);
        });
        const QImage stroke = painted(size, shape.clip, [&](QPainter& painter) {
            strokeRoundedRectInside(painter, shape.rect, shape.radius, shape.color);
        });
        EXPECT_TRUE(stroke == strokePath) << "stroke " << shape.rect.width() << "x" << shape.rect.height();
    }
}

TEST(TranslucentFill, BandsPaintEveryRowOnceWithinTheClip) {
    const QSize size(180, 130);
    QPainterPath bars;
    for (int i = 0; i < 12; ++i) {
        // The fractional edges give every bar partly covered pixels. Since the height shrinks by
        // as much as the top moves down, all bars end at 124.7, inside the 130 rows.
        bars.addRoundedRect(QRectF(4.3 + i * 14.1, 6.5 + i * 3, 9.4, 118.2 - i * 3), 2.5, 2.5);
    }
    const QColor color(10, 130, 255, 140);
    for (const std::optional<QRect>& clip : {std::optional<QRect>(), std::optional<QRect>(QRect(30, 20, 100, 77))}) {
        // Neither the 130 rows of the image nor the 77 of the clip divide by 8 or 24, so a shorter
        // last band is covered. A band of 200 rows exceeds both and takes everything at once.
        for (const int rows : {1, 8, 24, 200}) {
            const QImage whole = painted(size, clip, [&](QPainter& painter) { painter.fillPath(bars, color); });
            const QImage banded = painted(size, clip, [&](QPainter& painter) {
                // The callback draws the whole path each time it is called, so limiting each call
                // to its own band is up to the helper. A row falling into two bands would be
                // blended twice.
                paintInRowBands(painter, QRect(QPoint(), size), rows, [&] { painter.fillPath(bars, color); });
            });
            EXPECT_TRUE(banded == whole) << rows << " rows a band, clipped " << clip.has_value();
        }
    }
}

TEST(TranslucentFill, TheTranslucentBrushPaintsThePixelsOfItsColour) {
    // A band under a noisy line: many spans in every row, as a history chart's low–high band.
    QPainterPath band;
    band.moveTo(2, 40);
    for (int i = 1; i <= 60; ++i) {
        // The remainders by 3, 5 and 7 repeat together only after 105 steps, so no two of the 60
        // curves share the same set of heights. The last one ends at x = 2 + 60 × 4 = 242, where
        // the right side goes down.
        band.cubicTo(QPointF(2 + i * 4 - 2.7, 40 - (i % 3) * 9.3), QPointF(2 + i * 4 - 1.3, 20 + (i % 5) * 7.1),
                     QPointF(2 + i * 4, 30 + (i % 7) * 5.2));
    }
    band.lineTo(242, 118);
    band.lineTo(2, 118);
    band.closeSubpath();
    // The alphas run from barely visible to 254, just short of opaque; the last colour is fully
    // opaque, so the brush has to match there too.
    const QColor colors[] = {QColor(10, 132, 255, 33), QColor(255, 255, 255, 11), QColor(0, 0, 0, 128),
                             QColor(250, 80, 20, 254), QColor(30, 200, 90)};
    for (const qreal scale : {1.0, 2.0}) {
        for (const QColor& color : colors) {
            const auto paintedAt = [&](const std::function<void(QPainter&)>& paint) {
                QImage image = backdrop(QSize(250, 125) * scale);
                // With the device pixel ratio set, the same logical coordinates cover the larger
                // image, so the shapes need no scaling of their own.
                image.setDevicePixelRatio(scale);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                paint(painter);
                return image;
            };
            const std::string name = color.name(QColor::HexArgb).toStdString();
            EXPECT_TRUE(paintedAt([&](QPainter& p) { p.fillPath(band, translucentBrush(color)); }) ==
                        paintedAt([&](QPainter& p) { p.fillPath(band, color); }))
                << "band " << name << " at " << scale << "x";
            // A column between pixels, as the scrub line, and a tall selection.
            for (const QRectF& rect : {QRectF(120.5, 12, 1, 106), QRectF(30.25, 12, 61.4, 106)}) {
                EXPECT_TRUE(paintedAt([&](QPainter& p) { p.fillRect(rect, translucentBrush(color)); }) ==
                            paintedAt([&](QPainter& p) { p.fillRect(rect, color); }))
                    << "rect " << rect.width() << " wide " << name << " at " << scale << "x";
            }
        }
    }
}

TEST(TranslucentFill, AnImageDrawnRectByRectPaintsThePixelsOfOneClippedDraw) {
    // A translucent card over its shadow, as a window's background.
    const QSize size(300, 220);
    // Four separate rectangles, two of them side by side in the same rows. The bottom strip
    // crosses the card's lower edge at y = 209, so it also takes in rounded corners and fully
    // transparent pixels.
    const QRegion repainted = QRegion(40, 30, 200, 120) + QRegion(50, 160, 40, 14) + QRegion(150, 160, 60, 14) +
                              QRegion(0, 200, 300, 20);
    for (const qreal scale : {1.0, 2.0}) {
        QImage card(size * scale, QImage::Format_ARGB32_Premultiplied);
        card.setDevicePixelRatio(scale);
        card.fill(Qt::transparent);
        {
            // The inner block ends this painter before the card is drawn as a source image.
            QPainter painter(&card);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(6.5, 4, 280, 205), 13, 13);
            painter.fillPath(path, QColor(24, 25, 30, 235));
        }
        const auto paintedAt = [&](const std::function<void(QPainter&)>& paint) {
            QImage image = backdrop(size * scale);
            image.setDevicePixelRatio(scale);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        const QImage once = paintedAt([&](QPainter& painter) {
            painter.setClipRegion(repainted);
            painter.drawImage(QPointF(0, 0), card);
        });
        const QImage byRects = paintedAt([&](QPainter& painter) { drawImageInRects(painter, card, repainted); });
        EXPECT_TRUE(byRects == once) << "at " << scale << "x";
        // Within a clip already set, only where both allow.
        const QImage clippedOnce = paintedAt([&](QPainter& painter) {
            painter.setClipRect(QRect(60, 40, 100, 140));
            // Without IntersectClip this call would replace the rectangle set just before. The two
            // together leave x 60–159 of the large rectangle from row 40 on, x 60–89 and 150–159
            // of the small ones, and nothing of the bottom strip.
            painter.setClipRegion(repainted, Qt::IntersectClip);
            painter.drawImage(QPointF(0, 0), card);
        });
        const QImage clippedByRects = paintedAt([&](QPainter& painter) {
            painter.setClipRect(QRect(60, 40, 100, 140));
            // The helper receives only the region, so it has to respect the clip already on the
            // painter; replacing it would paint outside the rectangle set above.
            drawImageInRects(painter, card, repainted);
        });
        EXPECT_TRUE(clippedByRects == clippedOnce) << "clipped, at " << scale << "x";
    }
}
