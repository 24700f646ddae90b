#pragma once
// One line of the adapter's stream for a player (or for none): {"payload": {...}} with the members
// the Now Playing provider reads. Without a player the payload is empty: nothing is playing. The
// artwork goes in only when `withArtwork` (the reader keeps the last one it was sent): as Base64,
// or as an empty member when there is none. Each text (title, artist, album, player name) is cut
// to at most adapterTextCap UTF-16 units, before the first character that would pass it, so a line
// stays far below what the reader takes (a 1 MiB title or ten thousand artists would not fit).
#include "nowplaying/MprisMetadata.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrevane {

inline constexpr qsizetype adapterTextCap = 1000;

// `text` cut to at most `cap` (> 0) UTF-16 units on a character (grapheme cluster) boundary; a
// first character longer than that is cut between code points.
QString cutOnCharacterBoundary(const QString& text, qsizetype cap = adapterTextCap);

QByteArray adapterLine(const mpris::PlayerProperties* player, const QString& appName,
                       const std::optional<QByteArray>& artworkPng, bool withArtwork);

} // namespace kestrevane
