#pragma once
// What a player's MPRIS properties say, read from the D-Bus values with every number checked:
// times in seconds, finite and never negative; volume finite.
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kestrevane::mpris {

struct PlayerProperties {
    QString playbackStatus;  // "Playing", "Paused", "Stopped" or empty
    QString title;
    QString artist;          // several artists joined by ", "
    QString album;
    QString artUrl;
    std::optional<double> lengthSec;
    std::optional<double> positionSec;
    std::optional<double> volume;
    QString trackId;
};

// Reads the properties of org.mpris.MediaPlayer2.Player as GetAll or PropertiesChanged give them;
// members not present stay empty.
PlayerProperties readPlayerProperties(const QVariantMap& properties);
// Reads the Metadata map alone into `into`.
void readMetadata(const QVariantMap& metadata, PlayerProperties& into);
// A Metadata value as it arrives (a D-Bus argument or an already demarshalled map).
QVariantMap metadataMap(const QVariant& value);
// A microsecond count as seconds; nothing when it is not a finite number.
std::optional<double> microsecondsToSeconds(const QVariant& value);

} // namespace kestrevane::mpris
