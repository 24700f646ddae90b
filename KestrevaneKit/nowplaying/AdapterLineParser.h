#pragma once
// The media adapter's line format: one JSON object per line, either the reading itself or an
// envelope whose "payload" member holds it. Every update is a whole snapshot: a field whose members
// are absent takes its default, whatever an earlier line said (the artwork aside, see
// withHeldArtwork).
#include "core/NowPlayingSnapshot.h"

#include <QStringView>

#include <optional>

namespace kestrevane {

// The snapshot a line describes; nothing for a line that is empty, not JSON, not an object or
// not an update. Numbers are kept only when finite, so a parsed snapshot always equals itself.
std::optional<NowPlayingSnapshot> parseAdapterLine(QStringView line);

// A parsed line and whether it names its artwork at all ("artworkData", "artwork" or
// "artworkBase64" present, even empty).
struct AdapterUpdate {
    NowPlayingSnapshot snapshot;
    bool namesArtwork = false;
};
std::optional<AdapterUpdate> parseAdapterUpdate(QStringView line);

// Our adapter sends the artwork only when it changes: a line of a track that doesn't name its
// artwork keeps the artwork the stream last named (`held`); a line that names it replaces it
// (an empty member clears it); a line without a track shows none and forgets it.
NowPlayingSnapshot withHeldArtwork(AdapterUpdate update, std::optional<QByteArray>& held);

} // namespace kestrevane
