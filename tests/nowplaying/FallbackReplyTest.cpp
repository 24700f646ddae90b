// Reading the fallback's reply, choosing what to show, and the media interest rules.
#include "core/MediaInterest.h"
#include "nowplaying/FallbackReply.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Joins the fields as they stand, so a field here must not contain the separator itself.
QString record(std::initializer_list<const char*> fields) {
    QStringList list;
    for (const char* field : fields) {
        list << QString::fromUtf8(field);
    }
    return list.join(fallbackFieldSeparator);
}

// Goes through the parser, so the result is what a real reply would give. An empty title makes a
// snapshot without a track.
AppResult snapshotOf(FallbackApp app, bool playing, const char* title) {
    return parseFallbackRecord(record({"OK", playing ? "playing" : "paused", title, "A", "L", "1", "2", "50"}), app);
}

const AppResult notRunning{AppResult::Kind::notRunning, std::nullopt, {}};
// A default-constructed result equals what the parser returns for a record it cannot read.
const AppResult unreadable{};

} // namespace

// The fields after OK are state, title, artist, album, position, duration and volume, and a ninth
// is ignored. The position may have spaces around it and a decimal comma, so " 12,5 " reads as
// 12.5. Volume is a percentage: 75 becomes 0.75.
TEST(FallbackReply, OkRecordFields) {
    const AppResult spotify =
        parseFallbackRecord(record({"OK", "playing", "Song", "Band", "LP", " 12,5 ", "900", "75", "extra"}),
                            FallbackApp::spotify);
    ASSERT_EQ(spotify.kind, AppResult::Kind::snapshot);
    EXPECT_EQ(spotify.app, FallbackApp::spotify);
    const NowPlayingSnapshot& s = spotify.snapshot;
    EXPECT_TRUE(s.hasTrack && s.available && s.isPlaying);
    EXPECT_EQ(s.title, QStringLiteral("Song"));
    EXPECT_EQ(s.artist, QStringLiteral("Band"));
    EXPECT_EQ(s.album, QStringLiteral("LP"));
    EXPECT_EQ(s.positionSec, 12.5);
    EXPECT_DOUBLE_EQ(s.durationSec, 0.9);  // Spotify counts milliseconds
    EXPECT_EQ(s.volume, 0.75);
    EXPECT_EQ(s.appName, QStringLiteral("Spotify"));

    // The same "900" is 900 seconds for Music. A position that is no number becomes 0, and a
    // volume of 150 is held to 1. Without a title there is no track, yet the player still counts
    // as available.
    const NowPlayingSnapshot music =
        parseFallbackRecord(record({"OK", "Playing", "", "", "", "x", "900", "150"}), FallbackApp::music).snapshot;
    EXPECT_FALSE(music.isPlaying);  // only the exact word "playing"
    EXPECT_FALSE(music.hasTrack);
    EXPECT_TRUE(music.available);
    EXPECT_EQ(music.positionSec, 0);
    EXPECT_EQ(music.durationSec, 900);
    EXPECT_EQ(music.volume, 1);

    struct Volume {
        const char* field;
        double volume;
    };
    // A volume that is missing or not finite falls back to 0.5, while a finite one is divided by
    // 100 and held between 0 and 1. Hexadecimal is read too: 0x4B is 75, so 0.75.
    for (const Volume& v : {Volume{"", 0.5}, Volume{"inf", 0.5}, Volume{"nan", 0.5}, Volume{"1e308", 1},
                            Volume{"-5", 0}, Volume{"0x4B", 0.75}}) {
        EXPECT_EQ(parseFallbackRecord(record({"OK", "paused", "t", "", "", "nan", "inf", v.field}), FallbackApp::music)
                      .snapshot.volume,
                  v.volume)
            << v.field;
    }
}

// Either the code -1743 or the words "Not authorized" makes an error a refusal. The code must
// match exactly, so "+-1743" does not count, and the lower-case "not authorized" shows that the
// words are compared with their case.
TEST(FallbackReply, ErrorsRefusalsAndOtherRecords) {
    EXPECT_EQ(parseFallbackRecord(record({"ER", "-1743", "whatever"}), FallbackApp::music),
              (AppResult{AppResult::Kind::denied, FallbackApp::music, {}}));
    EXPECT_EQ(parseFallbackRecord(record({"ER", "", "Not authorized to send"}), FallbackApp::spotify).kind,
              AppResult::Kind::denied);
    EXPECT_EQ(parseFallbackRecord(record({"ER", "+-1743", "x"}), FallbackApp::spotify).kind, AppResult::Kind::snapshot);
    const AppResult other = parseFallbackRecord(record({"ER", "-600", "not authorized"}), FallbackApp::spotify);
    ASSERT_EQ(other.kind, AppResult::Kind::snapshot);
    // Any other error is read as the player having nothing playing, with its name kept.
    NowPlayingSnapshot expected = NowPlayingSnapshot::nothingPlaying();
    expected.appName = QStringLiteral("Spotify");
    EXPECT_EQ(other.snapshot, expected);
    EXPECT_EQ(parseFallbackRecord(QStringLiteral("NR"), FallbackApp::music), notRunning);
    // An OK record with too few fields is dropped as a whole; the title it does hold is not used.
    EXPECT_EQ(parseFallbackRecord(record({"OK", "playing", "t"}), FallbackApp::music), unreadable);
    EXPECT_EQ(parseFallbackRecord(QStringLiteral("??"), FallbackApp::music), unreadable);
}

TEST(FallbackReply, OutputMustHoldOneRecordPerPlayer) {
    const std::vector<FallbackApp> both{FallbackApp::spotify, FallbackApp::music};
    const QString two = QStringLiteral("NR") + fallbackGroupSeparator + QStringLiteral("NR\n");
    // The line break after the last record is ignored.
    EXPECT_EQ(parseFallbackOutput(0, two, both), (std::vector<AppResult>{notRunning, notRunning}));
    // With a non-zero or absent exit code the text is not used, even though it would parse. There
    // is still one result for each expected player, so results and players keep matching by
    // position.
    EXPECT_EQ(parseFallbackOutput(1, two, both), (std::vector<AppResult>{unreadable, unreadable}));
    EXPECT_EQ(parseFallbackOutput(std::nullopt, two, both), (std::vector<AppResult>{unreadable, unreadable}));
    EXPECT_EQ(parseFallbackOutput(0, QStringLiteral("NR"), both), (std::vector<AppResult>{unreadable, unreadable}));
    // A separator inside a player's text is replaced before joining, so the count holds.
    const QString title = QStringLiteral("A") + fallbackGroupSeparator + QStringLiteral("B") + fallbackFieldSeparator;
    // Five empty fields after the title bring the record to the eight that OK needs.
    const QString joined = joinFallbackFields({QStringLiteral("OK"), QStringLiteral("playing"), title, {}, {}, {}, {}, {}}) +
                           fallbackGroupSeparator + QStringLiteral("NR");
    const auto results = parseFallbackOutput(0, joined, both);
    ASSERT_EQ(results[0].kind, AppResult::Kind::snapshot);
    // Each separator became one space, and the one at the end is not trimmed away.
    EXPECT_EQ(results[0].snapshot.title, QStringLiteral("A B "));
}

// A playing player wins over a paused one, and between two paused ones the first in the list is
// taken. Refusals matter once no player has given a snapshot.
TEST(FallbackReply, Choosing) {
    const AppResult spotifyPaused = snapshotOf(FallbackApp::spotify, false, "S");
    const AppResult musicPlaying = snapshotOf(FallbackApp::music, true, "M");
    const AppResult musicPaused = snapshotOf(FallbackApp::music, false, "M");
    const AppResult spotifyEmpty = snapshotOf(FallbackApp::spotify, true, "");
    const AppResult spotifyDenied{AppResult::Kind::denied, FallbackApp::spotify, {}};

    EXPECT_EQ(chooseFallbackResult({spotifyPaused, musicPlaying}).app, FallbackApp::music);
    EXPECT_EQ(chooseFallbackResult({spotifyPaused, musicPaused}).app, FallbackApp::spotify);
    // A snapshot without a track is still chosen when no other player has one, so the player's
    // name is kept.
    EXPECT_EQ(chooseFallbackResult({spotifyEmpty, notRunning}), (FallbackChoice{spotifyEmpty.snapshot, FallbackApp::spotify}));
    EXPECT_EQ(chooseFallbackResult({spotifyDenied, musicPaused}).app, FallbackApp::music);

    // A refusal is reported ahead of an unreadable reply. No player is chosen then, and the reason
    // names the one that refused.
    const FallbackChoice denied = chooseFallbackResult({spotifyDenied, unreadable});
    EXPECT_FALSE(denied.app);
    EXPECT_FALSE(denied.snapshot.available);
    EXPECT_EQ(denied.snapshot.unavailableReason, QStringLiteral("Spotify refused to be controlled by Kestrevane."));
    // One player known not to be running is enough to say that nothing is playing; the state is
    // unavailable when both replies are unreadable.
    EXPECT_EQ(chooseFallbackResult({notRunning, unreadable}), (FallbackChoice{NowPlayingSnapshot::nothingPlaying(), {}}));
    EXPECT_EQ(chooseFallbackResult({unreadable, unreadable}), (FallbackChoice{NowPlayingSnapshot::unavailable(), {}}));
}

// The names are matched to the players by position. The name found for Music replaces the built-in
// one, in the snapshot and in the refusal, while Spotify keeps its own even when another is
// supplied. A name that is blank or missing falls back to "Music".
TEST(FallbackReply, TheOtherPlayerIsCalledByItsOwnName) {
    const std::vector<FallbackApp> both{FallbackApp::spotify, FallbackApp::music};
    const AppResult refused{AppResult::Kind::denied, FallbackApp::music, {}};
    const AppResult spotifyRefused{AppResult::Kind::denied, FallbackApp::spotify, {}};
    struct Case {
        std::vector<AppResult> results;
        std::vector<QString> names;
        QString appName;
        QString reason;
    };
    const QString vlc = QStringLiteral("VLC media player");
    const Case cases[] = {
        {{notRunning, snapshotOf(FallbackApp::music, true, "M")}, {{}, vlc}, vlc, {}},
        {{notRunning, snapshotOf(FallbackApp::music, true, "M")}, {{}, QStringLiteral("  ")}, QStringLiteral("Music"), {}},
        {{notRunning, snapshotOf(FallbackApp::music, true, "M")}, {}, QStringLiteral("Music"), {}},
        {{snapshotOf(FallbackApp::spotify, true, "S"), notRunning}, {QStringLiteral("Spotify Beta"), {}},
         QStringLiteral("Spotify"), {}},
        {{notRunning, refused}, {{}, vlc}, {}, QStringLiteral("VLC media player refused to be controlled by Kestrevane.")},
        {{notRunning, refused}, {}, {}, QStringLiteral("Music refused to be controlled by Kestrevane.")},
        {{spotifyRefused, refused}, {QStringLiteral("Spotify"), vlc}, {},
         QStringLiteral("Spotify refused to be controlled by Kestrevane.")},
    };
    for (const Case& c : cases) {
        // The choice is made first and renamed afterwards, so the names have no say in which
        // player is shown. The list of names may be empty.
        const FallbackChoice choice = namedFallbackChoice(chooseFallbackResult(c.results), c.results, both, c.names);
        EXPECT_EQ(choice.snapshot.appName, c.appName) << c.reason.toStdString();
        EXPECT_EQ(choice.snapshot.unavailableReason, c.reason);
    }
}

// An open mus panel gives foreground and an open dash gives background, both even when the mus
// item is hidden. Otherwise the item decides: background while it is shown, none once it is
// hidden, with or without an open panel.
TEST(MediaInterest, FollowsTheOpenPanelAndTheHiddenItem) {
    struct Case {
        std::optional<ModuleID> active;
        bool musHidden;
        MediaInterest interest;
    };
    const Case cases[] = {
        {ModuleID::mus, true, MediaInterest::foreground},  {ModuleID::dash, true, MediaInterest::background},
        {ModuleID::cpu, false, MediaInterest::background}, {ModuleID::cpu, true, MediaInterest::none},
        {std::nullopt, true, MediaInterest::none},         {std::nullopt, false, MediaInterest::background},
    };
    for (const Case& c : cases) {
        const std::set<ModuleID> hidden = c.musHidden ? std::set<ModuleID>{ModuleID::mus} : std::set<ModuleID>{};
        EXPECT_EQ(mediaInterestFor(c.active, hidden), c.interest);
    }
    EXPECT_EQ(mediaInterestFromRaw(2), MediaInterest::foreground);
    // Raw values on either side of the known ones give no value instead of being moved to the
    // nearest.
    EXPECT_FALSE(mediaInterestFromRaw(3));
    EXPECT_FALSE(mediaInterestFromRaw(-1));
    // The levels are ordered, so they can be compared to find the stronger interest.
    EXPECT_LT(MediaInterest::none, MediaInterest::background);
}
