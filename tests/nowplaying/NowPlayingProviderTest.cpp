// The provider with stand-in adapters (small scripts) and a scripted fallback runner.
#include "nowplaying/NowPlayingProvider.h"
#include "nowplaying/ScriptedFallbackRunner.h"
#include "nowplaying/WaitFor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

#include <gtest/gtest.h>

using namespace kestrevane;
using nowplayingtest::ScriptedFallbackRunner;
using nowplayingtest::waitFor;

namespace {

struct Fixture {
    explicit Fixture(const char* streamBody = nullptr, int watchdogMs = 40) {
        runner = std::make_shared<ScriptedFallbackRunner>();
        NowPlayingProvider::Options options;
        options.runner = runner;
        options.watchdogMs = watchdogMs;
        options.foregroundIntervalMs = 20;
        options.backgroundIntervalMs = 60;
        if (streamBody != nullptr) {
            adapter = dir.filePath(NowPlayingProvider::adapterName);
            QFile script(adapter);
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nif [ \"$1\" = send ]; then echo \"$@\" >> '%1'; exit 0; fi\n%2\n")
                             .arg(dir.filePath(QStringLiteral("sent")), QString::fromUtf8(streamBody))
                             .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            options.locateAdapter = [folder = dir.path()] { return NowPlayingProvider::adapterIn(folder); };
        } else {
            options.locateAdapter = [] { return std::nullopt; };
        }
        provider = std::make_unique<NowPlayingProvider>(options);
    }

    QString sent() const {
        QFile file(dir.filePath(QStringLiteral("sent")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir dir;
    QString adapter;
    std::shared_ptr<ScriptedFallbackRunner> runner;
    MetricStore store{0};
    AppState state{false};
    std::unique_ptr<NowPlayingProvider> provider;
};

const char* recordedStream = "printf '%s\\n' 'not json' '{\"title\":\"Recorded\",\"playing\":true}'\nexec sleep 30";

} // namespace

TEST(NowPlayingProvider, RecordedLinesArePublishedAndCommandsGoToTheAdapter) {
    Fixture f(recordedStream);
    f.provider->start(f.store, f.state);
    EXPECT_EQ(f.store.nowPlaying(), NowPlayingSnapshot::unavailable());
    ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying().title == QStringLiteral("Recorded"); }));
    EXPECT_TRUE(f.provider->adapterProducing());
    EXPECT_TRUE(f.store.nowPlaying().isPlaying);
    // Past the watchdog the adapter stays the source.
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.provider->fallbackActive());

    // Volume only goes through the fallback: nothing runs while the adapter is the source.
    f.provider->setVolume(0.5);
    f.provider->stop();
    ASSERT_TRUE(f.provider->waitForFallbackIdle(10000));
    EXPECT_TRUE(f.runner->commands().empty());
}

TEST(NowPlayingProvider, CommandsRideOnTheRunningStreamsInputAndNoProcessIsStarted) {
    // The stand-in records every word on its input; its send mode would record "send <word>".
    Fixture f("printf '%s\\n' '{\"title\":\"Held\",\"playing\":true}'\n"
              "while read -r word; do echo \"input $word\" >> \"$(dirname \"$0\")/sent\"; done\nexec sleep 30");
    f.provider->start(f.store, f.state);
    ASSERT_TRUE(waitFor([&] { return f.provider->adapterProducing(); }));

    // A held key: 40 presses, then a skip each way; a word that is not one word is not written.
    for (int i = 0; i < 40; ++i) {
        f.provider->sendTransport(MediaTransport::playPause);
    }
    f.provider->sendAdapterCommand(QStringLiteral("togglePlayPause\nnextTrack"));
    f.provider->sendAdapterCommand(QStringLiteral("rm -rf"));
    f.provider->sendTransport(MediaTransport::next);
    f.provider->sendTransport(MediaTransport::previous);
    QStringList expected(40, QStringLiteral("input togglePlayPause"));
    expected << QStringLiteral("input nextTrack") << QStringLiteral("input previousTrack");
    ASSERT_TRUE(waitFor([&] { return f.sent().contains(QStringLiteral("previousTrack")); }));
    EXPECT_EQ(f.sent().toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // Without a stream there is nothing to carry a command, and nothing is started for it.
    f.provider->stop();
    f.provider->sendTransport(MediaTransport::playPause);
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sent().toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// An adapter that is stopped (SIGSTOP, a debugger) takes nothing in: presses made meanwhile are
// not queued on its input to be replayed all at once when it goes on; the latest one is sent then.
TEST(NowPlayingProvider, PressesWhileTheAdapterIsStoppedAreNotQueuedAndTheLatestWins) {
    Fixture f("echo $$ > \"$(dirname \"$0\")/pid\"\nprintf '%s\\n' '{\"title\":\"Held\",\"playing\":true}'\n"
              "while read -r word; do echo \"input $word\" >> \"$(dirname \"$0\")/sent\"; done\nexec sleep 30");
    f.provider->start(f.store, f.state);
    ASSERT_TRUE(waitFor([&] { return f.provider->adapterProducing(); }));
    QFile pidFile(f.dir.filePath(QStringLiteral("pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    const auto state = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
    };
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(waitFor([&] { return state() == 'T'; }));
    for (int i = 0; i < 200; ++i) {
        f.provider->sendTransport(MediaTransport::playPause);
    }
    f.provider->sendTransport(MediaTransport::next);
    QThread::msleep(300);
    QCoreApplication::processEvents();
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(waitFor([&] { return f.sent().contains(QStringLiteral("nextTrack")); })) << f.sent().count(QLatin1Char('\n')) << " lines";
    QThread::msleep(100);
    EXPECT_EQ(f.sent().toStdString(), "input nextTrack");
    // Running again, each press goes on as made.
    f.provider->sendTransport(MediaTransport::previous);
    ASSERT_TRUE(waitFor([&] { return f.sent().contains(QStringLiteral("previousTrack")); }));
    EXPECT_EQ(f.sent().toStdString(), "input nextTrack\ninput previousTrack");
    f.provider->stop();
}

TEST(NowPlayingProvider, SilenceStartsTheFallbackAfterTheWatchdogAndALineEndsIt) {
    // The stand-in stays silent until the test lets it speak.
    Fixture f("while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; done\n"
              "printf '%s\\n' '{\"title\":\"Late\"}'\nexec sleep 30");
    f.runner->setRunning({FallbackApp::music});
    f.runner->setRecord(FallbackApp::music, nowplayingtest::okRecord(QStringLiteral("playing"), QStringLiteral("M")));
    f.runner->setName(FallbackApp::music, QStringLiteral("Rhythmbox"));
    f.provider->start(f.store, f.state);
    ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying().title == QStringLiteral("M"); }));
    EXPECT_EQ(f.store.nowPlaying().appName, QStringLiteral("Rhythmbox"));
    EXPECT_TRUE(f.provider->fallbackActive());
    EXPECT_TRUE(f.provider->streamRunning());
    EXPECT_EQ(f.provider->activeFallbackApp(), FallbackApp::music);

    f.provider->sendTransport(MediaTransport::next);
    ASSERT_TRUE(waitFor([&] { return !f.runner->commands().empty(); }));
    EXPECT_EQ(f.runner->commands().front(), std::make_pair(FallbackApp::music, QStringLiteral("next track")));
    f.provider->setVolume(0.125);
    ASSERT_TRUE(waitFor([&] { return f.runner->commands().size() == 2; }));
    EXPECT_EQ(f.runner->commands().back().second, QStringLiteral("set sound volume to 13"));
    EXPECT_TRUE(f.sent().isEmpty());

    // The adapter's first line takes over again.
    QFile go(f.dir.filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying().title == QStringLiteral("Late"); }));
    EXPECT_FALSE(f.provider->fallbackActive());
    EXPECT_FALSE(f.provider->activeFallbackApp());
    EXPECT_EQ(f.provider->fallbackIntervalMs(), 0);
    f.provider->stop();
}

TEST(NowPlayingProvider, AnAdapterThatEndsHandsOverToTheFallback) {
    for (const char* body : {"exit 0", static_cast<const char*>(nullptr)}) {
        Fixture f(body);
        f.runner->setRunning({});
        f.provider->start(f.store, f.state);
        ASSERT_TRUE(waitFor([&] { return f.provider->fallbackActive() && !f.provider->streamRunning(); }))
            << (body ? body : "no adapter");
        ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying() == NowPlayingSnapshot::nothingPlaying(); }));
        EXPECT_FALSE(f.provider->streamRunning());
        // Without a published player, transport commands do nothing.
        f.provider->sendTransport(MediaTransport::previous);
        f.provider->stop();
        ASSERT_TRUE(f.provider->waitForFallbackIdle(10000));
        EXPECT_TRUE(f.runner->commands().empty());
        EXPECT_FALSE(f.provider->fallbackActive());
    }
}

TEST(NowPlayingProvider, ARestartDropsTheEarlierRunsWatchdogAndLines) {
    Fixture f("exec sleep 30");
    f.provider->start(f.store, f.state);
    const auto firstToken = f.provider->runToken();
    f.provider->start(f.store, f.state);
    EXPECT_GT(f.provider->runToken(), firstToken);
    // The first run's watchdog does nothing; the second's starts the fallback.
    ASSERT_TRUE(waitFor([&] { return f.provider->fallbackActive(); }));
    EXPECT_TRUE(f.provider->streamRunning());
    f.provider->stop();
    EXPECT_FALSE(f.provider->streamRunning());
}

TEST(NowPlayingProvider, ALineOfAStoppedRunIsDroppedAfterARestart) {
    // The first run says "Old" at once; later runs stay silent. The watchdog is far off, so the
    // only call the provider receives is the first run's line.
    Fixture f("if [ -e \"$(dirname \"$0\")/ran\" ]; then exec sleep 30; fi\n"
              ": > \"$(dirname \"$0\")/ran\"\nprintf '%s\\n' '{\"title\":\"Old\"}'\nexec sleep 30",
              60000);
    // The line, already read and on its way to the provider, arrives just after a restart.
    struct RestartFirst : QObject {
        std::function<void()> restart;
        bool done = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MetaCall && !done) {
                done = true;
                restart();
            }
            return false;
        }
    } restartFirst;
    restartFirst.restart = [&] { f.provider->start(f.store, f.state); };
    f.provider->installEventFilter(&restartFirst);
    f.provider->start(f.store, f.state);
    const auto firstToken = f.provider->runToken();
    ASSERT_TRUE(waitFor([&] { return restartFirst.done; }));
    QCoreApplication::processEvents();
    EXPECT_GT(f.provider->runToken(), firstToken);
    EXPECT_EQ(f.store.nowPlaying(), NowPlayingSnapshot::unavailable());
    EXPECT_FALSE(f.provider->adapterProducing());
    EXPECT_TRUE(f.provider->streamRunning());
    f.provider->removeEventFilter(&restartFirst);
    f.provider->stop();
}

TEST(NowPlayingProvider, RefusalsAreRememberedAndAskedAgainOnlyInTheForeground) {
    Fixture f;
    f.runner->setRunning({FallbackApp::spotify});
    f.runner->setRecord(FallbackApp::spotify, joinFallbackFields({QStringLiteral("ER"), QStringLiteral("-1743"), {}}));
    f.provider->start(f.store, f.state);
    ASSERT_TRUE(waitFor([&] { return !f.store.nowPlaying().unavailableReason.isEmpty(); }));
    EXPECT_EQ(f.provider->deniedApps(), std::set<FallbackApp>{FallbackApp::spotify});
    const auto asked = f.runner->polls().size();
    // Background ticks leave the refusing player alone and the message stays.
    QThread::msleep(150);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.runner->polls().size(), asked);
    EXPECT_FALSE(f.store.nowPlaying().unavailableReason.isEmpty());

    // Opening the Now Playing panel asks it again at once, every foreground period.
    f.runner->setRecord(FallbackApp::spotify, nowplayingtest::okRecord(QStringLiteral("paused"), QStringLiteral("S")));
    f.state.setActive(ModuleID::mus);
    f.provider->rescheduleFallbackTimer();
    EXPECT_EQ(f.provider->fallbackIntervalMs(), 20);
    ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying().title == QStringLiteral("S"); }));
    EXPECT_TRUE(f.provider->deniedApps().empty());

    // An override replaces what the state says; none asks nobody.
    f.provider->setInterestOverride(MediaInterest::none);
    QCoreApplication::processEvents();
    const auto before = f.runner->polls().size();
    QThread::msleep(80);
    QCoreApplication::processEvents();
    EXPECT_LE(f.runner->polls().size(), before + 1);  // at most the poll already under way
    EXPECT_EQ(f.provider->fallbackIntervalMs(), 60);
    f.provider->stop();
}

TEST(NowPlayingProvider, ATrackOfAPlayerThatQuitDoesNotOutliveIt) {
    Fixture f;
    f.runner->setRunning({FallbackApp::spotify, FallbackApp::music});
    f.runner->setRecord(FallbackApp::spotify, joinFallbackFields({QStringLiteral("ER"), QStringLiteral("-1743"), {}}));
    f.runner->setRecord(FallbackApp::music, nowplayingtest::okRecord(QStringLiteral("playing"), QStringLiteral("M")));
    f.provider->start(f.store, f.state);
    ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying().title == QStringLiteral("M"); }));
    EXPECT_EQ(f.provider->deniedApps(), std::set<FallbackApp>{FallbackApp::spotify});
    // Music quits; Spotify, refusing, is skipped in the background: nothing is playing any more.
    f.runner->setRunning({FallbackApp::spotify});
    ASSERT_TRUE(waitFor([&] { return f.store.nowPlaying() == NowPlayingSnapshot::nothingPlaying(); }));
    EXPECT_FALSE(f.provider->activeFallbackApp());
    // Listing the players is a bus call: it never ran on the main thread.
    EXPECT_FALSE(f.runner->listedOnMainThread());
    f.provider->stop();
}
