#pragma once
// The rules the Now Playing panel shows: its texts, the progress, the artwork's cache key, the
// placeholder's colours and the volume slider's value and sending pace. Pure: the view only draws.
#include "core/NowPlayingSnapshot.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kestrevane::nowplayingpanel {

QString titleText(const NowPlayingSnapshot& snapshot);
QString unavailableText(const NowPlayingSnapshot& snapshot);
// Position over duration, within 0...1; 0 without a duration.
double progressFraction(const NowPlayingSnapshot& snapshot);
// "m:ss" below an hour, "h:mm:ss" from one on; negative, NaN and infinite values read as 0.
QString timeText(double seconds);
// The remaining time shown after the minus sign: the duration less the position, never negative.
double remainingSeconds(const NowPlayingSnapshot& snapshot);
// A live stream: a track without a duration.
bool isLive(const NowPlayingSnapshot& snapshot);
// What a screen reader says for the progress row.
QString progressAccessibleText(const NowPlayingSnapshot& snapshot);
// "title|artist|byte count" while a track has artwork; the bytes themselves are not hashed.
std::optional<QString> artworkKey(const NowPlayingSnapshot& snapshot);

// The two hues (degrees) of the placeholder gradient for a seed (djb2 over its UTF-8 bytes).
struct PlaceholderHues {
    int first = 0;
    int second = 0;
    friend bool operator==(const PlaceholderHues&, const PlaceholderHues&) = default;
};
PlaceholderHues placeholderHues(const QString& seed);
// Its top-leading and bottom-trailing colours.
std::pair<QColor, QColor> placeholderColors(const QString& seed);

// The volume slider's value and pace. Times are seconds on one clock.
class VolumeControl {
public:
    static constexpr double holdSeconds = 2.0;     // the user's choice stays shown this long
    static constexpr double minimumGap = 0.08;     // between two sends during a drag

    // The volume shown: the user's recent choice, else the published one within 0...1.
    double current(double publishedVolume, double now) const;
    // A change during a drag: the value to send now, or nothing inside the minimum gap.
    std::optional<double> dragged(double value, double now);
    // The end of a drag: always sent.
    double finished(double value, double now);
    // A screen reader's step up (+1) or down (-1) from the volume shown: always sent.
    double adjusted(int direction, double publishedVolume, double now);

private:
    std::optional<std::pair<double, double>> pending_;  // value and when it was chosen
    double lastSend_ = -1e300;
};

// The volume as a whole percentage, for the screen reader's value.
int volumePercent(double volume);

} // namespace kestrevane::nowplayingpanel
