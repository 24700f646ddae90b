#pragma once
// The playing track as the media source last reported it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrevane {

struct NowPlayingSnapshot {
    bool hasTrack = false;               // exactly when `title` is not empty
    bool available = false;              // a source answered
    QString title;
    QString artist;
    QString album;
    std::optional<QByteArray> artworkPNG; // encoded cover image as delivered; absent when none
    double positionSec = 0;
    double durationSec = 0;              // 0 when unknown
    bool isPlaying = false;
    double volume = 0.5;                 // 0...1; 0.5 when unknown
    QString appName;
    QString unavailableReason;           // explanation while `available` is false

    // No source has answered: not available, nothing known.
    static NowPlayingSnapshot unavailable() { return NowPlayingSnapshot{}; }

    // A source answered and nothing plays; the store's initial value.
    static NowPlayingSnapshot nothingPlaying()
    {
        NowPlayingSnapshot snapshot;
        snapshot.available = true;
        return snapshot;
    }

    friend bool operator==(const NowPlayingSnapshot&, const NowPlayingSnapshot&) = default;
};

} // namespace kestrevane
