/*
 * Plain value record of the current track and the player state, which by default says that nothing
 * is available and there is no track. Equality includes the artwork bytes, so comparing two
 * records may walk a whole image.
 */
#pragma once
// The media being played as the helper reports it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrevane {

struct HelperNowPlayingMetrics {
    bool hasTrack = false;
    bool available = false;
    QString title;
    QString artist;
    QString album;
    std::optional<QByteArray> artworkData;
    double positionSeconds = 0;
    double durationSeconds = 0;
    bool isPlaying = false;
    double volume = 0;
    QString appName;
    std::optional<QString> unavailableReason;

    friend bool operator==(const HelperNowPlayingMetrics&, const HelperNowPlayingMetrics&) = default;
};

} // namespace kestrevane
