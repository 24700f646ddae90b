/*
 * Feeds one MetricStore from two alternating sources: snapshots from an adapter process and, when
 * those fail to come, timed polls of the running players. start() picks the source, and results
 * from the stream and worker threads are posted back to the provider's thread before they touch
 * its state. runToken_ marks the run and streamId_ the stream, so a late adapter result can be
 * recognised and dropped. fallbackActive_ and fallbackTimer_ are set and cleared together, and an
 * adapter snapshot ends the polling. activeFallbackApp_, set by each publish(), is where script
 * commands and the volume go.
 */
#include "nowplaying/NowPlayingProvider.h"

#include "nowplaying/AdapterStreamHost.h"
#include "nowplaying/MprisFallbackRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kestrevane {

QString adapterCommandWord(MediaTransport transport) {
    switch (transport) {
    case MediaTransport::playPause: return QStringLiteral("togglePlayPause");
    case MediaTransport::next: return QStringLiteral("nextTrack");
    case MediaTransport::previous: return QStringLiteral("previousTrack");
    }
    // Reached only by a value outside the enumerators; sendAdapterCommand() ignores the empty
    // word.
    return {};
}

QString scriptCommandText(MediaTransport transport) {
    switch (transport) {
    case MediaTransport::playPause: return QStringLiteral("playpause");
    case MediaTransport::next: return QStringLiteral("next track");
    case MediaTransport::previous: return QStringLiteral("previous track");
    }
    return {};
}

std::optional<QString> NowPlayingProvider::adapterIn(const QString& folder) {
    // An empty path would make QDir mean the current directory, so the adapter would be looked up
    // wherever the process happens to run.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo info(QDir(folder).filePath(adapterName));
    // isFile() and isExecutable() follow a symbolic link to its target, so the link itself has to
    // be refused by its own test.
    if (info.isSymLink() || !info.isFile() || !info.isExecutable()) {
        return std::nullopt;
    }
    return info.absoluteFilePath();
}

NowPlayingProvider::NowPlayingProvider() : NowPlayingProvider(Options{}) {}

NowPlayingProvider::NowPlayingProvider(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), streams_(std::make_unique<AdapterStreamHost>()),
      fallbackQueue_(std::make_unique<SerialTaskQueue>()) {
    // The default looks up the folder when start() calls it, not here.
    if (!options_.locateAdapter) {
        options_.locateAdapter = [] { return adapterIn(QCoreApplication::applicationDirPath()); };
    }
    if (!options_.runner) {
        options_.runner = std::make_shared<MprisFallbackRunner>();
    }
}

NowPlayingProvider::~NowPlayingProvider() { stop(); }

// --- adapter stream ----------------------------------------------------------------------------

void NowPlayingProvider::start(MetricStore& store, AppState& state) {
    metricStore_ = &store;
    // Ends the previous run before the new one gets its number. With runToken_ at 4, stop() makes
    // it 5 and the line below 6, so a snapshot still queued from run 4 no longer matches.
    stop();
    appState_ = &state;
    const std::uint64_t token = ++runToken_;
    // Replaces whatever an earlier run left in the store until one of the sources reports.
    store.setNowPlaying(NowPlayingSnapshot::unavailable());
    const std::optional<QString> adapter = options_.locateAdapter();
    if (!adapter) {
        startFallback();
        return;
    }
    adapterPath_ = adapter;
    startStream(*adapter);
    armWatchdog(token);
}

// Can be called repeatedly or before any start. It publishes nothing, so the store keeps its last
// snapshot, and deniedApps_ also survives into the next run.
void NowPlayingProvider::stop() {
    if (streamId_) {
        streams_->terminate(*streamId_);
        streamId_.reset();
    }
    stopFallback();
    adapterProducing_ = false;
    ++runToken_;
}

void NowPlayingProvider::startStream(const QString& adapter) {
    // The id tells this stream's end or launch failure from another's, while the token ties its
    // snapshots to the run.
    const std::uint64_t id = nextStreamId_++;
    const std::uint64_t token = runToken_;
    QPointer<NowPlayingProvider> self(this);
    AdapterStream::Sinks sinks;
    // The sinks run on the stream thread and only post to the main thread.
    sinks.snapshot = [this, token](NowPlayingSnapshot snapshot) {
        QMetaObject::invokeMethod(this, [this, token, snapshot = std::move(snapshot)] {
            applyAdapterSnapshot(token, snapshot);
        });
    };
    sinks.launchFailed = [this, id] {
        QMetaObject::invokeMethod(this, [this, id] {
            // stop() clears streamId_, so a failure reported after it, or for an earlier stream,
            // does not start the fallback.
            if (streamId_ == id) {
                streamId_.reset();
                startFallback();
            }
        });
    };
    sinks.ended = [this, id] { QMetaObject::invokeMethod(this, [this, id] { streamTerminated(id); }); };
    // Set before the launch, so a failure or end that is reported at once already finds its id
    // here.
    streamId_ = id;
    streams_->launch(id, adapter, {QStringLiteral("stream")}, std::move(sinks));
}

// Fires once per run. The token rules out a run that has since ended, and the other two tests rule
// out a source that is already working. The silent stream is left running, so a later line from it
// can still take over from the fallback.
void NowPlayingProvider::armWatchdog(std::uint64_t token) {
    QTimer::singleShot(options_.watchdogMs, this, [this, token] {
        if (token == runToken_ && !adapterProducing_ && !fallbackTimer_) {
            startFallback();
        }
    });
}

void NowPlayingProvider::applyAdapterSnapshot(std::uint64_t token, const NowPlayingSnapshot& snapshot) {
    // A line of a run that has since been stopped says nothing about now.
    if (token != runToken_) {
        return;
    }
    adapterProducing_ = true;
    // The adapter takes precedence: its first line after a silent start stops the polling and
    // clears the active app.
    if (fallbackTimer_) {
        stopFallback();
    }
    lastPublishedDenial_ = false;
    if (metricStore_) {
        metricStore_->setNowPlaying(snapshot);
    }
}

// An end that stop() caused finds streamId_ empty and is ignored; otherwise a deliberate stop
// would start the fallback.
void NowPlayingProvider::streamTerminated(std::uint64_t streamId) {
    if (streamId_ != streamId) {
        return;
    }
    streamId_.reset();
    adapterProducing_ = false;
    if (!fallbackTimer_) {
        startFallback();
    }
}

// --- media commands ----------------------------------------------------------------------------

void NowPlayingProvider::sendAdapterCommand(const QString& word) {
    // The running stream carries the command on its input: a press costs the app one write on the
    // stream thread, not a process launched and a bus connection made for it. With no stream
    // (stopped, or ended and the fallback in charge) there is no adapter to carry it.
    const bool oneWord = !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return c.isLetter() && c.unicode() < 0x80;
    });
    if (!streamId_ || !oneWord) {
        return;
    }
    // The newline ends the command. As the word holds ASCII letters only, it cannot contain a line
    // break of its own, and the Latin-1 conversion loses nothing.
    streams_->send(*streamId_, word.toLatin1() + '\n');
}

void NowPlayingProvider::sendScriptCommand(const QString& command) {
    if (!activeFallbackApp_) {
        return;
    }
    // Copied because a later publish() may change or clear the active app before the worker gets
    // to the command. Commands share the queue with the polls, so one sent during a poll waits for
    // it to finish.
    const FallbackApp app = *activeFallbackApp_;
    fallbackQueue_->enqueue([runner = options_.runner, app, command] { runner->command(app, command); });
}

void NowPlayingProvider::setVolume(double value) {
    if (!fallbackActive_ || !activeFallbackApp_ || std::isnan(value)) {
        return;
    }
    // Clamps to 0...100 and rounds: 0.456 gives 46, 1.5 gives 100 and -0.2 gives 0. NaN is turned
    // away above because it would pass through neither comparison meaningfully.
    const long percent = value <= 0 ? 0 : std::lround(std::min(value, 1.0) * 100);
    sendScriptCommand(QStringLiteral("set sound volume to %1").arg(percent));
}

void NowPlayingProvider::sendTransport(MediaTransport transport) {
    // Goes by the active source, not by whether a stream exists: after the watchdog fires both may
    // run, and the command then goes to the player. Without an active app it is dropped.
    if (fallbackActive_) {
        sendScriptCommand(scriptCommandText(transport));
    } else {
        sendAdapterCommand(adapterCommandWord(transport));
    }
}

// --- fallback ----------------------------------------------------------------------------------

MediaInterest NowPlayingProvider::effectiveInterest() const {
    if (interestOverride_) {
        return *interestOverride_;
    }
    return appState_ ? appState_->mediaInterest() : MediaInterest::background;
}

int NowPlayingProvider::intervalMs() const {
    // Every interest but foreground gets the background period, including none, whose ticks then
    // ask nothing.
    return effectiveInterest() == MediaInterest::foreground ? options_.foregroundIntervalMs
                                                             : options_.backgroundIntervalMs;
}

void NowPlayingProvider::startFallback() {
    if (fallbackTimer_) {
        return;
    }
    fallbackActive_ = true;
    fallbackTimer_ = std::make_unique<QTimer>();
    fallbackTimer_->setTimerType(Qt::CoarseTimer);
    connect(fallbackTimer_.get(), &QTimer::timeout, this, &NowPlayingProvider::pollFallback);
    rescheduleFallbackTimer();
}

void NowPlayingProvider::stopFallback() {
    fallbackActive_ = false;
    activeFallbackApp_.reset();
    fallbackPollInFlight_ = false;
    fallbackIntervalMs_ = 0;
    fallbackTimer_.reset();
}

// QTimer waits a full interval before its first timeout, so one poll is queued at once. It is
// queued rather than called, so the caller returns before it runs.
void NowPlayingProvider::rescheduleFallbackTimer() {
    if (!fallbackActive_ || !fallbackTimer_) {
        return;
    }
    fallbackIntervalMs_ = intervalMs();
    fallbackTimer_->start(fallbackIntervalMs_);
    // The first fire is now.
    QMetaObject::invokeMethod(this, &NowPlayingProvider::pollFallback, Qt::QueuedConnection);
}

void NowPlayingProvider::pollFallback() {
    if (!fallbackActive_) {
        return;
    }
    const int interval = intervalMs();
    // Picks up a changed interest on the next tick. A move to the foreground can therefore wait
    // out one background period unless rescheduleFallbackTimer() is called.
    if (interval != fallbackIntervalMs_ && fallbackTimer_) {
        fallbackIntervalMs_ = interval;
        fallbackTimer_->start(interval);
    }
    // A tick during a slow poll is skipped, so polls do not pile up on the worker.
    if (fallbackPollInFlight_) {
        return;
    }
    const MediaInterest interest = effectiveInterest();
    // The timer keeps ticking, which is how polling resumes once there is interest again.
    if (interest == MediaInterest::none) {
        return;
    }
    // Listing the players is a bus call too: it runs on the worker with the questions.
    fallbackPollInFlight_ = true;
    // The worker gets copies of the runner, the denied set and the interest, so it reads no member
    // that the main thread may change.
    fallbackQueue_->enqueue([this, runner = options_.runner, denied = deniedApps_, interest] {
        std::vector<FallbackApp> players;
        for (FallbackApp app : runner->runningPlayers()) {
            // A player that refused is left alone in the background and asked again in the
            // foreground, where an answer lifts its denial.
            if (!denied.contains(app) || interest == MediaInterest::foreground) {
                players.push_back(app);
            }
        }
        if (players.empty()) {
            QMetaObject::invokeMethod(this, [this] { applyFallbackResults({}, {}, std::nullopt); });
            return;
        }
        const std::optional<FallbackRun> run = runner->poll(players);
        // A poll that gave no run is parsed as a missing exit status with empty output.
        std::vector<AppResult> results = parseFallbackOutput(run ? std::optional<int>(run->exitStatus) : std::nullopt,
                                                             run ? run->output : QString(), players);
        FallbackChoice choice = chooseFallbackResult(results);
        if (run) {
            choice = namedFallbackChoice(std::move(choice), results, players, run->names);
        }
        QMetaObject::invokeMethod(this, [this, players, results = std::move(results), choice = std::move(choice)] {
            applyFallbackResults(players, results, choice);
        });
    });
}

void NowPlayingProvider::applyFallbackResults(const std::vector<FallbackApp>& players,
                                              const std::vector<AppResult>& results,
                                              const std::optional<FallbackChoice>& choice) {
    fallbackPollInFlight_ = false;
    if (!fallbackActive_) {
        return;
    }
    if (!choice) {
        // No player to ask. A refusal that was published stays on screen; anything else (a track
        // of a player that has quit) gives way to nothing playing.
        if (deniedApps_.empty() || !lastPublishedDenial_) {
            publish(NowPlayingSnapshot::nothingPlaying(), std::nullopt);
        }
        return;
    }
    // Results are matched to players by position. A player without a result keeps its earlier
    // denial state.
    for (std::size_t i = 0; i < players.size() && i < results.size(); ++i) {
        if (results[i].kind == AppResult::Kind::denied) {
            deniedApps_.insert(players[i]);
        } else {
            deniedApps_.erase(players[i]);
        }
    }
    publish(choice->snapshot, choice->app);
}

void NowPlayingProvider::publish(const NowPlayingSnapshot& snapshot, std::optional<FallbackApp> app) {
    // The target follows the snapshot even when the store already holds an equal one and is left
    // untouched.
    activeFallbackApp_ = app;
    lastPublishedDenial_ = !snapshot.available && !snapshot.unavailableReason.isEmpty();
    if (metricStore_ && metricStore_->nowPlaying() != snapshot) {
        metricStore_->setNowPlaying(snapshot);
    }
}

} // namespace kestrevane
