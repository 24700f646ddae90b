// The playing equaliser's frames: on a fine grid of its cycle, and copied from a drawn cycle that
// looks like the glyph drawn directly.
#include "strip/EqualiserFrames.h"

#include "theme/GlyphGeometry.h"
#include "theme/GlyphPainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kestrevane;

namespace {

constexpr double cycle = 2 * std::numbers::pi / 4.2;

// The largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return largest;
}

QImage canvas(double scale) {
    QImage image(static_cast<int>(std::ceil(30 * scale)), static_cast<int>(std::ceil(22 * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(40, 44, 52));
    return image;
}

} // namespace

TEST(EqualiserFrames, FramesFollowTheBarsWithinAFractionOfAPoint) {
    for (const double t : {0.0, 0.1, 0.2, 1.0, 7.77, 123.4, 8.1e8, 8.1e8 + 0.2, -3.3}) {
        const int index = equaliserFrameIndex(t);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, equaliserFrameSteps);
        const auto exact = eqBarHeights(true, false, t);
        const auto framed = equaliserFrameHeights(index);
        for (std::size_t bar = 0; bar < 3; ++bar) {
            EXPECT_NEAR(framed[bar], exact[bar], 0.14) << "t " << t << " bar " << bar;
        }
        // One cycle later the bars stand where they stood.
        EXPECT_EQ(equaliserFrameIndex(t + cycle), index) << t;
    }
    // Five frames a second step through the cycle rather than standing still.
    EXPECT_NE(equaliserFrameIndex(100.0), equaliserFrameIndex(100.2));
    EXPECT_EQ(equaliserFrameIndex(std::nan("")), 0);
}

TEST(EqualiserFrames, ACopiedFrameLooksLikeTheGlyphDrawnDirectly) {
    const QColor ink(236, 239, 244, 230);
    for (const double scale : {1.0, 2.0, 1.5}) {
        for (const QPointF origin : {QPointF(0, 0), QPointF(3.3, 0.5), QPointF(1.75, 4.2)}) {
            for (const double t : {0.0, 0.45, 812.3}) {
                const QRectF area(origin.x() + 2, origin.y(), 22, 22);
                QImage copied = canvas(scale);
                {
                    QPainter painter(&copied);
                    painter.setRenderHint(QPainter::Antialiasing);
                    paintEqualiserFrame(painter, area, ink, t);
                }
                // Drawn under a translation, the frame lands on the same pixels.
                QImage translated = canvas(scale);
                {
                    QPainter painter(&translated);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.translate(origin);
                    paintEqualiserFrame(painter, area.translated(-origin), ink, t);
                }
                QImage direct = canvas(scale);
                {
                    QPainter painter(&direct);
                    painter.setRenderHint(QPainter::Antialiasing);
                    paintEQGlyph(painter, area, ink, equaliserFrameHeights(equaliserFrameIndex(t)));
                }
                // A translucent ink composited twice rounds a few levels differently; a frame off by a
                // pixel differs by far more.
                EXPECT_LE(largestDifference(copied, direct), 6) << "scale " << scale << " t " << t;
                EXPECT_LE(largestDifference(translated, direct), 6) << "scale " << scale << " t " << t;
                EXPECT_NE(copied, canvas(scale));
            }
        }
    }
}

TEST(EqualiserFrames, ACycleIsDrawnOnceAndThenCopied) {
    QImage image = canvas(2);
    QPainter painter(&image);
    const QRectF area(0, 0, 22, 22);
    paintEqualiserFrame(painter, area, Qt::white, 55.5);
    const std::size_t kept = equaliserCyclesKept();
    for (int frame = 0; frame < 2 * equaliserFrameSteps; ++frame) {
        paintEqualiserFrame(painter, area, Qt::white, 55.5 + frame * 0.2);
    }
    EXPECT_EQ(equaliserCyclesKept(), kept);
    // Another colour is a cycle of its own; the kept cycles stay bounded however many there are.
    paintEqualiserFrame(painter, area, Qt::black, 55.5);
    EXPECT_EQ(equaliserCyclesKept(), kept + 1);
    for (int colour = 0; colour < 20; ++colour) {
        paintEqualiserFrame(painter, area, QColor(colour, 0, 0), colour * 0.2);
    }
    EXPECT_LE(equaliserCyclesKept(), 4u);
}
