#pragma once
// A player's cover image, read only from a local file (file:// addresses; anything on the
// network is never fetched): a regular file of at most 16 MiB, not followed through a symbolic
// link, decoded and shrunk to fit 256 × 256, and encoded as PNG. Nothing when any step fails or
// the PNG would not fit in a line comfortably.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace kestrevane {

inline constexpr qint64 artworkFileCap = 16 * 1024 * 1024;
inline constexpr int artworkSide = 256;
inline constexpr qsizetype artworkPngCap = 512 * 1024;

// Image bytes from outside, decoded within bounds: an image whose header declares more than
// 4096 × 4096 pixels is refused before it is decoded, whatever its format; the decoder may set
// aside at most 48 MiB (a larger JPEG decodes straight to fit 256 × 256), and a PNG whose chunks
// claim more bytes than it holds is refused before libpng reads it. Nothing when the bytes don't
// decode.
std::optional<QImage> decodeArtwork(const QByteArray& bytes);

// False for a PNG with a chunk that claims more bytes than follow it (before its IEND); true for
// anything else, including bytes that are no PNG at all.
bool pngChunksFitFile(const QByteArray& bytes);

std::optional<QByteArray> readArtwork(const QString& artUrl);

} // namespace kestrevane
