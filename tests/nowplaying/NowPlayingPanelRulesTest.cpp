// What the Now Playing panel shows and how its volume slider paces what it sends.
#include "nowplaying/NowPlayingPanelRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;
using namespace kestrevane::nowplayingpanel;

namespace {

// Checks the panel's rules as plain functions of a snapshot, without a widget. track() makes the
// snapshots, starting from the empty state and filling in what a track needs; a duration of 0
// stands for a live stream. VolumeControl does keep state between calls, but takes the time in
// seconds as an argument, so pacing and holding are tested without waiting.
NowPlayingSnapshot track(double position, double duration) {
    NowPlayingSnapshot s = NowPlayingSnapshot::nothingPlaying();
    s.hasTrack = true;
    s.title = QStringLiteral("Song");
    s.artist = QStringLiteral("Band");
    s.positionSec = position;
    s.durationSec = duration;
    return s;
}

} // namespace

TEST(NowPlayingPanelRules, TimeText) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions of a second are dropped, not rounded: 3599.9 stays 59:59. Negative and non-finite
    // values read as zero. The huge value is capped at the largest 64-bit integer,
    // 9223372036854775807 seconds, which is 2562047788015215 hours, 30 minutes and 7 seconds.
    const Case cases[] = {
        {0, "0:00"},         {65, "1:05"},       {3599.9, "59:59"}, {3600, "1:00:00"},
        {3725, "1:02:05"},   {-5, "0:00"},       {std::nan(""), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"}, {1e308, "2562047788015215:30:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

TEST(NowPlayingPanelRules, TitlesProgressAndLiveStreams) {
    NowPlayingSnapshot none = NowPlayingSnapshot::nothingPlaying();
    EXPECT_EQ(titleText(none), QStringLiteral("Nothing playing"));
    EXPECT_EQ(titleText(NowPlayingSnapshot::unavailable()), QStringLiteral("Now Playing unavailable"));
    EXPECT_EQ(unavailableText(NowPlayingSnapshot::unavailable()), QStringLiteral("Media controls are unavailable"));
    EXPECT_EQ(progressAccessibleText(none), QStringLiteral("Elapsed 0:00, 0:00 remaining"));

    EXPECT_EQ(progressFraction(track(50, 200)), 0.25);
    // A position past the end counts as the end, so the fraction stops at 1 and the remaining time
    // at 0.
    EXPECT_EQ(progressFraction(track(300, 200)), 1);
    EXPECT_EQ(remainingSeconds(track(300, 200)), 0);
    EXPECT_EQ(progressFraction(track(-3, 200)), 0);
    EXPECT_EQ(progressFraction(track(5, 0)), 0);
    // 200 - 65 leaves 135 seconds, or 2:15.
    EXPECT_EQ(progressAccessibleText(track(65, 200)), QStringLiteral("Elapsed 1:05, 2:15 remaining"));

    EXPECT_TRUE(isLive(track(0, 0)));
    // A zero duration alone doesn't make a live stream; there must be a track.
    EXPECT_FALSE(isLive(none));
    EXPECT_EQ(progressAccessibleText(track(0, 0)), QStringLiteral("Live stream"));
    EXPECT_EQ(progressAccessibleText(track(75, 0)), QStringLiteral("Live stream, 1:15 played"));
}

TEST(NowPlayingPanelRules, ArtworkKeyAndPlaceholder) {
    NowPlayingSnapshot s = track(0, 10);
    EXPECT_FALSE(artworkKey(s));
    s.artworkPNG = QByteArray();
    EXPECT_FALSE(artworkKey(s));
    s.artworkPNG = QByteArray("abc");
    // The key ends in the number of artwork bytes, 3 for "abc". Missing artwork, empty artwork or
    // no track gives no key at all.
    EXPECT_EQ(artworkKey(s), QStringLiteral("Song|Band|3"));
    s.hasTrack = false;
    EXPECT_FALSE(artworkKey(s));

    EXPECT_EQ(placeholderHues(QString()), (PlaceholderHues{341, 48}));
    EXPECT_NE(placeholderHues(QStringLiteral("SongBand")), placeholderHues(QStringLiteral("SongBand2")));
}

TEST(NowPlayingPanelRules, VolumeIsPacedDuringADragAndHeldForTwoSeconds) {
    VolumeControl control;
    // A returned value is to be sent; nothing means too soon. The drags 0.03 and 0.06 seconds
    // after the first send are held back, finishing sends regardless of pace, and the drag 0.09
    // seconds after that goes out again.
    EXPECT_EQ(control.dragged(0.3, 10.00), 0.3);
    EXPECT_FALSE(control.dragged(0.4, 10.03));
    EXPECT_FALSE(control.dragged(1.4, 10.06));
    EXPECT_EQ(control.current(0.8, 10.06), 1);  // shown though not sent
    EXPECT_EQ(control.finished(0.35, 10.07), 0.35);
    EXPECT_EQ(control.dragged(0.36, 10.16), 0.36);
    // The last send was at 10.16. At 12.0 only 1.84 seconds have passed, so the user's 0.36 still
    // hides the player's 0.8; at 12.2 it is 2.04 seconds and the player's value shows.
    EXPECT_EQ(control.current(0.8, 12.0), 0.36);
    EXPECT_EQ(control.current(0.8, 12.2), 0.8);
    EXPECT_EQ(control.current(1.7, 12.2), 1);

    VolumeControl steps;
    EXPECT_DOUBLE_EQ(steps.adjusted(+1, 0.95, 0), 1.0);
    // Five seconds on, the hold from the first step is over, so this one starts from the given
    // 0.05 and stops at 0 instead of going negative.
    EXPECT_DOUBLE_EQ(steps.adjusted(-1, 0.05, 5), 0);
    EXPECT_EQ(volumePercent(0.125), 13);
    EXPECT_EQ(volumePercent(std::nan("")), 0);
}
