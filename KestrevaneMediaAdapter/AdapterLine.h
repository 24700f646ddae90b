#pragma once
// One line of the adapter's stream for a player (or for none): {"payload": {...}} with the members
// the Now Playing provider reads. Without a player the payload is empty: nothing is playing. The
// artwork goes in only when `withArtwork` (the reader keeps the last one it was sent): as Base64,
// or as an empty member when there is none.
#include "nowplaying/MprisMetadata.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrevane {

QByteArray adapterLine(const mpris::PlayerProperties* player, const QString& appName,
                       const std::optional<QByteArray>& artworkPng, bool withArtwork);

} // namespace kestrevane
