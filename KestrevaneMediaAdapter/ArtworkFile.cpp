#include "ArtworkFile.h"

#include "core/DataFile.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

namespace kestrevane {

std::optional<QByteArray> readArtwork(const QString& artUrl) {
    const QUrl url(artUrl);
    if (!url.isValid() || url.scheme() != QLatin1StringView("file") || !url.host().isEmpty()) {
        return std::nullopt;
    }
    const DataFileRead read = readDataFile(url.toLocalFile(), artworkFileCap);
    if (!read.ok()) {
        return std::nullopt;
    }
    QImage image;
    if (!image.loadFromData(read.bytes) || image.isNull()) {
        return std::nullopt;
    }
    if (image.width() > artworkSide || image.height() > artworkSide) {
        image = image.scaled(artworkSide, artworkSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.size() > artworkPngCap) {
        return std::nullopt;
    }
    return png;
}

} // namespace kestrevane
