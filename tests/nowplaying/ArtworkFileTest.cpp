/*
 * Tests how artwork bytes are checked and decoded when their headers declare lengths or sizes that
 * the decoder has to limit. The inputs are encoded in memory or read from fixture files, and some
 * are then altered so that a single declared number decides the outcome. PNG data goes through the
 * chunk check by itself and then through the decoder, which must refuse whatever the check
 * rejects. JPEG covers go straight to the decoder, which either scales them down or refuses them
 * by their declared size.
 */
#include "KestrevaneMediaAdapter/ArtworkFile.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

QByteArray encoded(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Lays out a PNG chunk: a big-endian length, the type, the data and four checksum bytes left at
// zero. The length is passed separately from the data so that it can be false.
QByteArray chunk(const char* type, const QByteArray& data, quint32 declaredLength) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(declaredLength, bytes.data());
    return bytes + type + data + QByteArray(4, '\0');
}

} // namespace

TEST(ArtworkFile, PngChunksMustFitTheBytesThatFollowThem) {
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::blue);
    const QByteArray png = encoded(small);
    // The end chunk has no data, so it is 12 bytes: length, type and checksum of 4 each. Cutting
    // it off lets a chunk be put in before it.
    const QByteArray beforeEnd = png.left(png.size() - 12);
    QFile found(testsupport::fixturePath(QStringLiteral("fuzz/Artwork/chunk-longer-than-file.png")));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));

    // After the text chunk's header 1 + 4 + 12 = 17 bytes remain. A length of 13 plus its own 4
    // checksum bytes uses exactly those; 14 would need 18.
    const struct {
        const char* name;
        QByteArray bytes;
        bool fits;
    } cases[] = {
        {"a whole PNG", png, true},
        {"bytes after the end chunk", png + QByteArray("\xff\xff\xff\xff", 4), true},
        {"not a PNG", QByteArray("GIF89a\xff\xff\xff\xff"), true},
        {"cut inside a chunk's header", png.left(png.size() - 6), true},
        // After the text chunk's header: its byte, its checksum and the 12 bytes of the end chunk.
        {"a chunk that takes every byte left", beforeEnd + chunk("tEXt", "a", 13) + png.right(12), true},
        {"a chunk one byte longer than that", beforeEnd + chunk("tEXt", "a", 14) + png.right(12), false},
        {"a chunk claiming gigabytes", beforeEnd + chunk("tEXt", "abc", 0x71000025) + png.right(12), false},
        {"the fuzzer's file", found.readAll(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pngChunksFitFile(c.bytes), c.fits) << c.name;
        // Fitting does not promise a picture, as the GIF bytes show, so the decoder is checked
        // here for the rejected cases alone.
        if (!c.fits) {
            EXPECT_FALSE(decodeArtwork(c.bytes).has_value()) << c.name;
        }
    }
    const std::optional<QImage> decoded = decodeArtwork(png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), QSize(8, 8));
    EXPECT_EQ(decoded->pixel(3, 3), QColor(Qt::blue).rgb());
}

TEST(ArtworkFile, AJpegCoverLargerThanTheDecoderMayHoldDecodesStraightToItsSmallSize) {
    // 4,096 × 3,200 in full colour needs 50 MiB, more than what the decoder may set aside.
    QImage large(4096, 3200, QImage::Format_RGB32);
    large.fill(QColor(200, 40, 40));
    const std::optional<QImage> decoded = decodeArtwork(encoded(large, "JPEG"));
    ASSERT_TRUE(decoded.has_value());
    // Both sides are divided by 16, which keeps the proportions: 4096 / 16 = 256 and 3200 / 16 =
    // 200.
    EXPECT_EQ(decoded->size(), QSize(256, 200));
    const QColor middle = decoded->pixelColor(128, 100);
    // JPEG is lossy, so the colour may be off by a little.
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
}

// A header may declare any size: past 4096 × 4096 pixels the cover is refused before it is
// decoded (a progressive JPEG's decoder would first set aside every coefficient of the image).
TEST(ArtworkFile, ACoverDeclaringMorePixelsThanTheCapIsNeverDecoded) {
    QFile found(testsupport::fixturePath(QStringLiteral("fuzz/Artwork/cover-progressive-16000x16000.jpg")));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    const QByteArray claimed = found.readAll();
    // The same file with the size its start-of-frame declares replaced (the pixels are 16 × 16).
    const auto declaring = [&claimed](quint16 width, quint16 height) {
        QByteArray bytes = claimed;
        // FF C2 marks a progressive frame. Two marker bytes, two of length and one of precision
        // come before the height at 5 and the width at 7.
        const qsizetype frame = bytes.indexOf(QByteArrayView("\xff\xc2", 2));
        qToBigEndian<quint16>(height, bytes.data() + frame + 5);
        qToBigEndian<quint16>(width, bytes.data() + frame + 7);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes;
    } cases[] = {
        {"16000 × 16000, as found", claimed, false},
        {"one column past the cap", declaring(4097, 4096), false},
        {"one row past the cap", declaring(4096, 4097), false},
        {"16 × 16, as its pixels are", declaring(16, 16), true},
    };
    // The last case decodes from the same file, so it is the declared size that gets the others
    // refused.
    for (const auto& c : cases) {
        EXPECT_EQ(decodeArtwork(c.bytes).has_value(), c.decodes) << c.name;
    }
}
