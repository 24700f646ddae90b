// Bytes as a player's cover file, read as the media adapter reads it: through the data-file read,
// any image format Qt decodes, shrunk and encoded as PNG. Whatever comes back must be a PNG that
// decodes, no larger than the cap and no side over 256 pixels.
#include "FuzzSupport.h"

#include "KestrevaneMediaAdapter/ArtworkFile.h"

#include <QImage>
#include <QUrl>

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    static const fuzzsupport::ScratchFile cover;
    static const QString address = QUrl::fromLocalFile(cover.path()).toString();
    cover.write(data, size);
    const std::optional<QByteArray> png = readArtwork(address);
    if (!png) {
        return 0;
    }
    QImage image;
    if (png->size() > artworkPngCap || !image.loadFromData(*png, "PNG") || image.width() > artworkSide ||
        image.height() > artworkSide) {
        __builtin_trap();
    }
    return 0;
}
