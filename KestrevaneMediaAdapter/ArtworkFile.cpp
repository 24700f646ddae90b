#include "ArtworkFile.h"

#include "core/DataFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <QtEndian>

namespace kestrevane {

namespace {

// The decoder's own buffers for one cover: room for about 3,500 × 3,500 pixels in full colour. A
// format that can decode straight to a smaller size (JPEG) does so, so larger covers of it still fit.
constexpr int decodeLimitMiB = 48;
// What a decoder sets aside besides its output grows with the pixels the header declares (a
// progressive JPEG keeps every coefficient of the whole image: about 6 bytes a pixel), and a
// header may declare anything: a larger cover than this is never decoded.
constexpr qint64 declaredPixelCap = qint64(4096) * 4096;

} // namespace

// libpng sets aside a chunk's declared length before it reads the chunk. A PNG whose chunk says it
// is longer than what is left of the file would have a few hundred bytes claim gigabytes.
bool pngChunksFitFile(const QByteArray& bytes) {
    static constexpr QByteArrayView signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature)) {
        return true;
    }
    constexpr qsizetype frame = 12; // length, type, and the checksum after the data
    qsizetype at = signature.size();
    while (bytes.size() - at >= frame) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > quint64(bytes.size() - at - frame)) {
            return false;
        }
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        at += frame + qsizetype(length);
        if (type == QByteArrayView("IEND")) {
            break;
        }
    }
    return true;
}

std::optional<QImage> decodeArtwork(const QByteArray& bytes) {
    if (!pngChunksFitFile(bytes)) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decodeLimitMiB);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > declaredPixelCap) {
        return std::nullopt;
    }
    if (size.isValid() && (size.width() > artworkSide || size.height() > artworkSide) &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(size.scaled(artworkSide, artworkSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

std::optional<QByteArray> readArtwork(const QString& artUrl) {
    const QUrl url(artUrl);
    if (!url.isValid() || url.scheme() != QLatin1StringView("file") || !url.host().isEmpty()) {
        return std::nullopt;
    }
    const DataFileRead read = readDataFile(url.toLocalFile(), artworkFileCap);
    if (!read.ok()) {
        return std::nullopt;
    }
    std::optional<QImage> image = decodeArtwork(read.bytes);
    if (!image) {
        return std::nullopt;
    }
    if (image->width() > artworkSide || image->height() > artworkSide) {
        *image = image->scaled(artworkSide, artworkSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image->save(&out, "PNG") || png.size() > artworkPngCap) {
        return std::nullopt;
    }
    return png;
}

} // namespace kestrevane
