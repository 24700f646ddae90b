// The real media adapter and the MPRIS fallback runner against a stand-in player on a private bus.
#include "nowplaying/AdapterLineParser.h"
#include "nowplaying/FallbackReply.h"
#include "nowplaying/MprisFallbackRunner.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

using namespace kestrevane;

namespace {

// Runs the adapter program and MprisFallbackRunner against a fake player process on a D-Bus daemon
// started afresh for each test. The fixture starts the daemon, reads its address and hands it to
// the player and the adapter through their environment, while the runner gets an in-process
// connection to the same address. Tests change the player by writing command lines to its input,
// then watch the lines it prints and the snapshots parsed from the adapter's stream. Both kinds of
// wait consume what they read, so waits must follow the order in which lines arrive.
const QString adapterPath = QStringLiteral(KESTREVANE_MEDIA_ADAPTER);
const QString playerPath = QStringLiteral(KESTREVANE_FAKE_MPRIS_PLAYER);

// A private session bus with one stand-in player on it.
class BusWithPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        // The address is known only once the daemon has printed it, so the player can't be started
        // before that line is read.
        daemon_.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted() && daemon_.waitForReadyRead());
        // The line ends in a newline, which trimmed() removes so that it doesn't become part of
        // the address.
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        player_.setProcessEnvironment(environment_);
        player_.start(playerPath, {QStringLiteral("fake")});
        ASSERT_TRUE(waitForLine(player_, "ready"));
    }

    // A test that never started stream_ passes through here too; killing and waiting for a process
    // that isn't running does nothing. The daemon goes last, after its clients.
    void TearDown() override {
        for (QProcess* process : {&stream_, &player_}) {
            process->kill();
            process->waitForFinished();
        }
        // Qt keeps connections by name for the whole process. Without this, bus() in a later test
        // would get the old connection back, although its daemon is gone.
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test"));
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // Reads up to and including the first line that contains `text`, discarding the lines before
    // it, so a line skipped here can't be waited for later. After ten seconds it records a failure
    // that shows what was read; the caller's ASSERT then stops the test.
    static bool waitForLine(QProcess& process, const char* text, QByteArray* seen = nullptr) {
        QDeadlineTimer deadline(10000);
        QByteArray all;
        while (!deadline.hasExpired()) {
            // Lines already buffered are drained first, because waitForReadyRead only answers to
            // new data.
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                all += line;
                if (line.contains(text)) {
                    if (seen != nullptr) {
                        *seen = line;
                    }
                    return true;
                }
            }
            process.waitForReadyRead(100);
        }
        ADD_FAILURE() << "no line with " << text << " in: " << all.toStdString();
        return false;
    }

    // Waiting for the acknowledgement keeps commands in step with the player, but it also discards
    // lines the player printed earlier and nobody has read. The wait is also what flushes the
    // buffered write. A failed ASSERT returns from this helper, not from the test that called it.
    void tell(const char* command) {
        player_.write(command);
        player_.write("\n");
        ASSERT_TRUE(waitForLine(player_, "ok "));
    }

    // The next stream line whose snapshot, read as the provider reads it, satisfies `check`.
    template <typename Check>
    std::optional<NowPlayingSnapshot> nextSnapshot(Check check) {
        // Returns nothing after ten seconds. On success lastLine_ is still the raw line behind the
        // returned snapshot, so a test can check what was really sent.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            while (stream_.canReadLine()) {
                lastLine_ = stream_.readLine();
                auto update = parseAdapterUpdate(QString::fromUtf8(lastLine_));
                if (!update) {
                    continue;
                }
                // This runs before `check`, so artwork on a rejected line is still remembered; a
                // later line may leave it out as unchanged.
                const NowPlayingSnapshot snapshot = withHeldArtwork(std::move(*update), heldArtwork_);
                if (check(snapshot)) {
                    return snapshot;
                }
            }
            stream_.waitForReadyRead(100);
        }
        return std::nullopt;
    }

    // Runs a second adapter process to its end, beside any stream that is running. A crash gives
    // -1, so it can't pass for the 0 of success.
    int send(const QStringList& arguments, QByteArray* error = nullptr) {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(adapterPath, arguments);
        process.waitForFinished();
        if (error != nullptr) {
            *error = process.readAllStandardError();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Calls within one test share a single connection, since the name is the same.
    QDBusConnection bus() { return QDBusConnection::connectToBus(address_, QStringLiteral("mpris-test")); }

    QProcess daemon_;
    QProcess player_;
    QProcess stream_;
    QByteArray lastLine_;
    // The reader's side of the artwork rule: the last artwork seen, carried from line to line.
    // GoogleTest builds a new fixture object for each test, so it starts empty.
    std::optional<QByteArray> heldArtwork_;
    QString address_;
    QProcessEnvironment environment_;
};

} // namespace

TEST_F(BusWithPlayer, StreamFollowsThePlayerAndSendReachesIt) {
    QTemporaryDir dir;
    const QString art = dir.filePath(QStringLiteral("cover.png"));
    QImage cover(600, 300, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(art));

    stream_.setProcessEnvironment(environment_);
    stream_.start(adapterPath, {QStringLiteral("stream")});
    // Waiting for the empty state first proves that the stream is up, so what follows arrives as
    // changes and not as the starting state.
    ASSERT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return s.available && !s.hasTrack; }));

    tell("title First Song");
    tell("artist Band");
    // MPRIS gives lengths in microseconds: 200000000 / 1000000 is the 200 seconds expected below.
    tell("length 200000000");
    tell(QStringLiteral("art file://%1").arg(art).toUtf8().constData());
    // The player's own name comes by a call of its own, possibly after the artwork.
    auto snapshot = nextSnapshot([](const NowPlayingSnapshot& s) {
        return s.artworkPNG.has_value() && s.appName == QStringLiteral("Fake Player");
    });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, QStringLiteral("First Song"));
    EXPECT_EQ(snapshot->artist, QStringLiteral("Band"));
    EXPECT_EQ(snapshot->durationSec, 200);
    EXPECT_EQ(snapshot->appName, QStringLiteral("Fake Player"));
    QImage shrunk;
    ASSERT_TRUE(shrunk.loadFromData(*snapshot->artworkPNG));
    // The longer side is brought to 256 and the shape kept: 600 x 300 times 256/600 is 256 x 128.
    EXPECT_EQ(shrunk.size(), QSize(256, 128));

    // Later lines leave the unchanged artwork out; the reader keeps showing it.
    tell("play");
    snapshot = nextSnapshot([](const NowPlayingSnapshot& s) { return s.isPlaying; });
    ASSERT_TRUE(snapshot);
    // lastLine_ is the line that reported playing, so the artwork in the snapshot can only have
    // come from heldArtwork_.
    EXPECT_FALSE(lastLine_.contains("artworkData")) << lastLine_.constData();
    EXPECT_EQ(snapshot->artworkPNG, heldArtwork_);
    EXPECT_TRUE(snapshot->artworkPNG.has_value());
    tell("volume 0.25");
    EXPECT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return s.volume == 0.25 && s.artworkPNG; }));

    // A network address is never fetched.
    tell("art http://127.0.0.1:9/cover.png");
    // The change must also clear what the reader holds, or the previous cover would stay on show.
    EXPECT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return !s.artworkPNG.has_value(); }));

    EXPECT_EQ(send({QStringLiteral("send"), QStringLiteral("togglePlayPause")}), 0);
    // The player was playing, so one toggle pauses it. The player's line proves that the call
    // arrived; the snapshot after it proves that the stream noticed.
    ASSERT_TRUE(waitForLine(player_, "PlayPause Paused"));
    EXPECT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return !s.isPlaying; }));
    EXPECT_EQ(send({QStringLiteral("send"), QStringLiteral("nextTrack")}), 0);
    ASSERT_TRUE(waitForLine(player_, "Next"));
    EXPECT_EQ(send({QStringLiteral("send"), QStringLiteral("previousTrack")}), 0);
    ASSERT_TRUE(waitForLine(player_, "Previous"));

    QByteArray error;
    EXPECT_NE(send({QStringLiteral("send"), QStringLiteral("rm -rf")}, &error), 0);
    EXPECT_TRUE(error.contains("unknown command"));
    EXPECT_NE(send({QStringLiteral("send")}), 0);

    // The player quitting leaves nothing playing.
    player_.write("quit\n");
    // No acknowledgement is waited for here, so the write has to be flushed by hand.
    player_.waitForBytesWritten();
    EXPECT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return s.available && !s.hasTrack; }));
}

TEST_F(BusWithPlayer, CommandsOnTheStreamsInputReachTheFollowedPlayerInOrder) {
    // Told before the stream starts, so the adapter has to pick up a state that was there before
    // it.
    tell("title Held Key");
    tell("play");
    stream_.setProcessEnvironment(environment_);
    stream_.start(adapterPath, {QStringLiteral("stream")});
    ASSERT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return s.isPlaying; }));

    // One press.
    stream_.write("togglePlayPause\n");
    ASSERT_TRUE(stream_.waitForBytesWritten());
    ASSERT_TRUE(waitForLine(player_, "PlayPause Paused"));
    EXPECT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return !s.isPlaying; }));

    // A held key: 41 presses in one write, with a word the adapter doesn't know and an overlong
    // line among them, then a skip. Every press reaches the player, in order; the others are
    // dropped and the stream goes on.
    QByteArray burst;
    // The two bad lines follow the eleventh press, so there are good presses on both sides of
    // them. The overlong line ends in a known command, yet counts as one unknown line.
    for (int i = 0; i < 41; ++i) {
        burst += "togglePlayPause\n";
        if (i == 10) {
            burst += "rm -rf\n" + QByteArray(100000, 'x') + "togglePlayPause\n";
        }
    }
    stream_.write(burst + "nextTrack\n");
    // The burst is over 100 KB, which may not fit in the pipe at once, and waitForBytesWritten can
    // return after a part of it.
    while (stream_.bytesToWrite() > 0) {
        ASSERT_TRUE(stream_.waitForBytesWritten());
    }
    int presses = 0;
    QByteArray last;
    // The count is tested first, so the loop doesn't wait ten seconds for a 42nd line and record a
    // failure.
    while (presses < 41 && waitForLine(player_, "PlayPause", &last)) {
        ++presses;
    }
    EXPECT_EQ(presses, 41);
    // The player was paused before the burst, and 41 is odd, so the last toggle leaves it playing.
    EXPECT_TRUE(last.contains("PlayPause Playing")) << last.constData();
    ASSERT_TRUE(waitForLine(player_, "Next", &last));
    EXPECT_EQ(last.trimmed(), "Next");
    EXPECT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return s.isPlaying; }));
    EXPECT_EQ(stream_.state(), QProcess::Running);
}

TEST_F(BusWithPlayer, ANameThatCameTooLateIsAskedAgainAtThePlayersNextChange) {
    tell("hold-name");
    stream_.setProcessEnvironment(environment_);
    stream_.start(adapterPath, {QStringLiteral("stream")});
    // The stream must have run into the withheld name before it is released, otherwise this would
    // test an ordinary prompt answer.
    ASSERT_TRUE(waitForLine(player_, "name held"));
    tell("give-name");
    // The change has to come after the name is released, as it is what makes the adapter ask
    // again.
    tell("title Second Song");
    const auto snapshot = nextSnapshot([](const NowPlayingSnapshot& s) {
        return s.title == QStringLiteral("Second Song") && s.appName == QStringLiteral("Fake Player");
    });
    EXPECT_TRUE(snapshot) << lastLine_.constData();
}

TEST_F(BusWithPlayer, LongTextsAreCutOnACharacterBoundarySoTheLineFits) {
    stream_.setProcessEnvironment(environment_);
    stream_.start(adapterPath, {QStringLiteral("stream")});
    ASSERT_TRUE(nextSnapshot([](const NowPlayingSnapshot& s) { return s.available && !s.hasTrack; }));

    // 1 MiB texts with a character across the cut: a surrogate pair, a combining accent.
    const QString a999 = QString(999, QLatin1Char('a'));
    // The pair takes UTF-16 units 1000 and 1001, so a cut at 1,000 would split it; the title falls
    // back to the 999 letters before it.
    const QString title = a999 + QStringLiteral("\U0001F600") + QString(1 << 20, QLatin1Char('b'));
    QString accents = QStringLiteral("x");
    // After the "x" each accented letter takes two units. The first 1,000 units would end in an
    // "e" without its accent, so 999 are kept: the "x" and 499 whole letters.
    for (int i = 0; i < 600; ++i) accents += QStringLiteral("e\u0301");
    const QString artist = accents + QString(1 << 20, QLatin1Char('d'));
    tell(("artist " + artist).toUtf8().constData());
    // One letter under 1,500 accents: a character longer than the cut, cut between code points.
    const QString album = QLatin1Char('o') + QString(1500, QChar(0x0301));
    tell(("album " + album).toUtf8().constData());
    // The title goes last because the first snapshot with a track is expected to hold all three
    // texts.
    tell(("title " + title).toUtf8().constData());
    const auto snapshot = nextSnapshot([](const NowPlayingSnapshot& s) { return s.hasTrack; });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, a999);
    EXPECT_EQ(snapshot->artist, accents.left(999));
    EXPECT_EQ(snapshot->album, album.left(1000));
    // More than 2 MiB of text went in; this bounds the whole encoded line, not just the single
    // fields.
    EXPECT_LT(lastLine_.size(), 16 * 1024);
}

TEST_F(BusWithPlayer, FallbackRunnerWritesReplyRecords) {
    MprisFallbackRunner runner(bus());
    EXPECT_EQ(runner.runningPlayers(), std::vector<FallbackApp>{FallbackApp::music});
    // U+001E is the ASCII record separator. It comes back as a space in the parsed title, so a
    // title can't break up the reply.
    tell(QStringLiteral("title A%1B").arg(QChar(0x1E)).toUtf8().constData());
    tell("length 900000000");
    tell("position 12500000");
    tell("play");
    // Results and names come back in the order asked, one entry per app. Spotify isn't on this
    // bus, so its entry is notRunning with an empty name.
    const std::vector<FallbackApp> both{FallbackApp::spotify, FallbackApp::music};
    const auto run = runner.poll(both);
    ASSERT_TRUE(run);
    const std::vector<AppResult> results = parseFallbackOutput(run->exitStatus, run->output, both);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(run->names, (std::vector<QString>{QString(), QStringLiteral("Fake Player")}));
    EXPECT_EQ(results[0].kind, AppResult::Kind::notRunning);
    ASSERT_EQ(results[1].kind, AppResult::Kind::snapshot);
    const NowPlayingSnapshot& music = results[1].snapshot;
    EXPECT_EQ(music.title, QStringLiteral("A B"));
    EXPECT_TRUE(music.isPlaying);
    // The position is in microseconds as well: 12500000 is 12.5 seconds.
    EXPECT_EQ(music.positionSec, 12.5);
    EXPECT_EQ(music.durationSec, 900);
    // No volume was told in this test; 0.5 is what the player starts with.
    EXPECT_EQ(music.volume, 0.5);

    runner.command(FallbackApp::music, QStringLiteral("set sound volume to 13"));
    // The command counts in percent and the player in fractions, so 13 arrives as 0.13.
    ASSERT_TRUE(waitForLine(player_, "Volume 0.13"));
    runner.command(FallbackApp::music, QStringLiteral("playpause"));
    ASSERT_TRUE(waitForLine(player_, "PlayPause Paused"));

    // A player that never answers: the question gives up after its timeout with an error record
    // that reads as nothing playing (not as a refusal), and the player's own name is not asked for.
    ASSERT_EQ(::kill(static_cast<pid_t>(player_.processId()), SIGSTOP), 0);
    // A stopped process keeps its bus connection but can't reply, so the poll has to run into its
    // timeout. The player is resumed before the assertions, since the refusal case below needs it
    // to answer again.
    const auto silent = runner.poll({FallbackApp::music});
    ::kill(static_cast<pid_t>(player_.processId()), SIGCONT);
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->output.startsWith(QStringLiteral("ER"))) << silent->output.toStdString();
    EXPECT_EQ(silent->names, std::vector<QString>{QString()});
    const AppResult unanswered = parseFallbackOutput(silent->exitStatus, silent->output, {FallbackApp::music}).front();
    EXPECT_EQ(unanswered.kind, AppResult::Kind::snapshot);
    EXPECT_FALSE(unanswered.snapshot.hasTrack);

    // A player that refuses the bus reads as a refusal.
    tell("deny");
    const auto refused = runner.poll({FallbackApp::music});
    ASSERT_TRUE(refused);
    EXPECT_EQ(parseFallbackOutput(refused->exitStatus, refused->output, {FallbackApp::music}).front().kind,
              AppResult::Kind::denied);
}
