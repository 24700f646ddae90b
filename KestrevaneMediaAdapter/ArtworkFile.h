#pragma once
// A player's cover image, read only from a local file (file:// addresses; anything on the
// network is never fetched): a regular file of at most 16 MiB, not followed through a symbolic
// link, decoded and shrunk to fit 256 × 256, and encoded as PNG. Nothing when any step fails or
// the PNG would not fit in a line comfortably.
#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrevane {

inline constexpr qint64 artworkFileCap = 16 * 1024 * 1024;
inline constexpr int artworkSide = 256;
inline constexpr qsizetype artworkPngCap = 512 * 1024;

std::optional<QByteArray> readArtwork(const QString& artUrl);

} // namespace kestrevane
