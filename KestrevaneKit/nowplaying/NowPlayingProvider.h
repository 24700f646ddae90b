#pragma once
// The Now Playing source. It runs our media adapter (kestrevane-media-adapter, found beside the
// running executable) in stream mode and publishes each line's snapshot; when the adapter is
// missing, cannot start, stays silent past the watchdog or ends, the fallback asks the players
// itself on a timer whose period follows the media interest. Media commands go to whichever of
// the two feeds the reading (to the adapter as a line on the running stream's input); volume only
// through the fallback.
//
// Main thread only; the adapter's output is read and parsed on a stream thread, and the
// fallback's questions and commands run one at a time on a worker of their own.
#include "core/AppState.h"
#include "core/MediaInterest.h"
#include "core/MetricStore.h"
#include "core/SamplerService.h"
#include "core/SerialTaskQueue.h"
#include "nowplaying/FallbackReply.h"
#include "nowplaying/FallbackRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace kestrevane {

class AdapterStreamHost;

// The three transport commands, each with its adapter word and its fallback command.
enum class MediaTransport { playPause, next, previous };
QString adapterCommandWord(MediaTransport transport);
QString scriptCommandText(MediaTransport transport);

class NowPlayingProvider final : public QObject, public SamplerService {
    Q_OBJECT
public:
    static inline const QString adapterName = QStringLiteral("kestrevane-media-adapter");

    struct Options {
        // The adapter's absolute path, or nothing; default: beside the running executable.
        std::function<std::optional<QString>()> locateAdapter;
        // Default: MPRIS on the session bus.
        std::shared_ptr<FallbackRunner> runner;
        int watchdogMs = 2500;
        int foregroundIntervalMs = 1000;
        int backgroundIntervalMs = 5000;
    };

    NowPlayingProvider();
    explicit NowPlayingProvider(Options options, QObject* parent = nullptr);
    ~NowPlayingProvider() override;

    // The adapter in `folder`, when it is an executable regular file.
    static std::optional<QString> adapterIn(const QString& folder);

    // --- SamplerService
    std::vector<ModuleID> modules() const override { return {ModuleID::mus}; }
    void start(MetricStore& store, AppState& state) override;
    void stop() override;

    // --- media commands (fire and forget)
    // Writes the word (ASCII letters only) to the running stream's input; nothing without one.
    void sendAdapterCommand(const QString& word);
    void sendScriptCommand(const QString& command);
    void setVolume(double value);
    // The dispatch rule of every caller: the fallback's command while it is the source, else the
    // adapter's word.
    void sendTransport(MediaTransport transport);

    // --- media interest
    std::optional<MediaInterest> interestOverride() const { return interestOverride_; }
    void setInterestOverride(std::optional<MediaInterest> interest) { interestOverride_ = interest; }
    MediaInterest effectiveInterest() const;
    // Polls at once at the interval of the current interest, when the fallback runs.
    void rescheduleFallbackTimer();

    // --- what tests and callers read
    bool fallbackActive() const { return fallbackActive_; }
    bool adapterProducing() const { return adapterProducing_; }
    bool streamRunning() const { return streamId_.has_value(); }
    std::optional<FallbackApp> activeFallbackApp() const { return activeFallbackApp_; }
    const std::set<FallbackApp>& deniedApps() const { return deniedApps_; }
    int fallbackIntervalMs() const { return fallbackIntervalMs_; }
    std::uint64_t runToken() const { return runToken_; }
    const std::optional<QString>& adapterPath() const { return adapterPath_; }
    // Waits until the fallback worker has run everything queued so far; false on timeout.
    bool waitForFallbackIdle(int timeoutMs) { return fallbackQueue_->waitForIdle(timeoutMs); }

private:
    int intervalMs() const;
    void startStream(const QString& adapter);
    void armWatchdog(std::uint64_t token);
    void applyAdapterSnapshot(std::uint64_t token, const NowPlayingSnapshot& snapshot);
    void streamTerminated(std::uint64_t streamId);
    void startFallback();
    void stopFallback();
    void pollFallback();
    // No choice: no player was running (or none may be asked).
    void applyFallbackResults(const std::vector<FallbackApp>& players, const std::vector<AppResult>& results,
                              const std::optional<FallbackChoice>& choice);
    void publish(const NowPlayingSnapshot& snapshot, std::optional<FallbackApp> app);

    Options options_;
    QPointer<MetricStore> metricStore_;
    QPointer<AppState> appState_;
    std::optional<QString> adapterPath_;
    std::optional<std::uint64_t> streamId_;
    std::uint64_t nextStreamId_ = 1;
    std::unique_ptr<QTimer> fallbackTimer_;
    int fallbackIntervalMs_ = 0;
    bool fallbackPollInFlight_ = false;
    bool fallbackActive_ = false;
    bool adapterProducing_ = false;
    bool lastPublishedDenial_ = false;
    std::optional<FallbackApp> activeFallbackApp_;
    std::uint64_t runToken_ = 0;
    std::set<FallbackApp> deniedApps_;
    std::optional<MediaInterest> interestOverride_;
    // Destroyed first: their threads end while the provider still exists.
    std::unique_ptr<AdapterStreamHost> streams_;
    std::unique_ptr<SerialTaskQueue> fallbackQueue_;
};

} // namespace kestrevane
