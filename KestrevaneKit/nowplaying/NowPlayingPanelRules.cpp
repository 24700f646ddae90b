/*
 * Holds the panel's decisions apart from its widgets: which text to show, how far playback has
 * come, which colours stand in for artwork, and which volume to show or send. The snapshot
 * functions are pure and turn odd numbers into something that can be displayed. VolumeControl
 * alone keeps state, the last requested volume and the time of the last send, and takes the time
 * from its caller.
 */
#include "nowplaying/NowPlayingPanelRules.h"

#include "core/OKLCH.h"
#include "nowplaying/NowPlayingNumbers.h"
#include "nowplaying/NowPlayingTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrevane::nowplayingpanel {

namespace texts = nowplayingtexts;

QString titleText(const NowPlayingSnapshot& snapshot) {
    if (snapshot.hasTrack) {
        return snapshot.title;
    }
    return QString::fromUtf8(snapshot.available ? texts::nothingPlaying : texts::unavailableTitle);
}

QString unavailableText(const NowPlayingSnapshot& snapshot) {
    return snapshot.unavailableReason.isEmpty() ? QString::fromUtf8(texts::controlsUnavailable)
                                                : snapshot.unavailableReason;
}

double progressFraction(const NowPlayingSnapshot& snapshot) {
    // Written as a negation so that a NaN duration is caught too. A position of 45 in 180 gives
    // 0.25.
    if (!(snapshot.durationSec > 0) || !std::isfinite(snapshot.positionSec)) {
        return 0;
    }
    const double fraction = snapshot.positionSec / snapshot.durationSec;
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

// Fractions are dropped and hours appear only from 3600 on: 65.9 gives 1:05 and 3725 gives
// 1:02:05. Negative or non-finite input gives 0:00.
QString timeText(double seconds) {
    const long long s = std::isfinite(seconds) && seconds > 0
                            ? nowplayingnumbers::clampedInteger(std::floor(seconds))
                            : 0;
    const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s < 3600) {
        return QStringLiteral("%1:%2").arg(s / 60).arg(two(s % 60));
    }
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(two((s % 3600) / 60)).arg(two(s % 60));
}

double remainingSeconds(const NowPlayingSnapshot& snapshot) {
    const double remaining = snapshot.durationSec - snapshot.positionSec;
    // A position past the end gives 0, and so does infinity minus infinity, which is NaN.
    return std::isnan(remaining) ? 0 : std::max(remaining, 0.0);
}

bool isLive(const NowPlayingSnapshot& snapshot) { return snapshot.hasTrack && snapshot.durationSec <= 0; }

QString progressAccessibleText(const NowPlayingSnapshot& snapshot) {
    if (isLive(snapshot)) {
        return snapshot.positionSec > 0
                   ? QString::fromUtf8(texts::liveStreamPlayed).arg(timeText(snapshot.positionSec))
                   : QString::fromUtf8(texts::liveStream);
    }
    return QString::fromUtf8(texts::elapsedRemaining)
        .arg(timeText(snapshot.positionSec), timeText(remainingSeconds(snapshot)));
}

// Uses the size of the image bytes instead of their content, which keeps the key cheap enough to
// build at every repaint.
std::optional<QString> artworkKey(const NowPlayingSnapshot& snapshot) {
    if (!snapshot.hasTrack || !snapshot.artworkPNG || snapshot.artworkPNG->isEmpty()) {
        return std::nullopt;
    }
    return snapshot.title + QLatin1Char('|') + snapshot.artist + QLatin1Char('|') +
           QString::number(snapshot.artworkPNG->size());
}

PlaceholderHues placeholderHues(const QString& seed) {
    std::uint64_t h = 5381;
    for (const char byte : seed.toUtf8()) {
        // Unsigned overflow wraps by definition, and the cast gives bytes above 127 the same value
        // whether char is signed or not. For "A", h is 5381 * 33 + 65 = 177638, giving hues 158
        // and 176.
        h = h * 33 + static_cast<unsigned char>(byte);
    }
    return PlaceholderHues{static_cast<int>(h % 360), static_cast<int>((h / 7) % 360)};
}

std::pair<QColor, QColor> placeholderColors(const QString& seed) {
    const PlaceholderHues hues = placeholderHues(seed);
    return {OKLCH{0.62, 0.16, static_cast<double>(hues.first)}.toColor(),
            OKLCH{0.52, 0.17, static_cast<double>(hues.second)}.toColor()};
}

double VolumeControl::current(double publishedVolume, double now) const {
    // For holdSeconds after a gesture the requested value wins, so a late report from the player
    // does not make the slider jump back.
    if (pending_ && now - pending_->second < holdSeconds) {
        return pending_->first;
    }
    return std::isnan(publishedVolume) ? 0.5 : std::clamp(publishedVolume, 0.0, 1.0);
}

std::optional<double> VolumeControl::dragged(double value, double now) {
    const double v = std::clamp(value, 0.0, 1.0);
    // Recorded before the gap check, so a value that is not sent is still the one shown.
    pending_ = {v, now};
    if (now - lastSend_ < minimumGap) {
        return std::nullopt;
    }
    lastSend_ = now;
    return v;
}

double VolumeControl::finished(double value, double now) {
    const double v = std::clamp(value, 0.0, 1.0);
    pending_ = {v, now};
    lastSend_ = now;
    return v;
}

double VolumeControl::adjusted(int direction, double publishedVolume, double now) {
    return finished(current(publishedVolume, now) + (direction > 0 ? 0.1 : -0.1), now);
}

// 0.456 gives 46. NaN counts as 0 here, whereas current() falls back to 0.5.
int volumePercent(double volume) {
    return static_cast<int>(std::lround(std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0) * 100));
}

} // namespace kestrevane::nowplayingpanel
