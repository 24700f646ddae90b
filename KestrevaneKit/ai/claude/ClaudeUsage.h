#pragma once
// The service that keeps MetricStore::claude up to date from Claude Code's session logs.
//
// All of its state lives on the main thread. A repeating poll timer (the user's poll interval,
// at least 1 s) starts at most one scan at a time on a worker thread; the scan gets the per-log
// cache and everything else by value and hands its result back with a queued call, which is
// adopted only when the scan was not cancelled. A full directory walk is due every 600 s and the
// cache file may be saved every 300 s, both measured on the monotonic clock.
#include "ai/CancellationToken.h"
#include "ai/LogFolderAccess.h"
#include "ai/claude/ClaudeDirectoryScan.h"
#include "core/Clock.h"
#include "core/SamplerService.h"
#include "core/WorkerThread.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace kestrevane {

class AppState;
class MetricStore;
class RepeatingTimer;

class ClaudeUsage : public QObject, public SamplerService {
    Q_OBJECT
public:
    // What the service reads from its surroundings; tests replace each part.
    struct Environment {
        std::optional<QString> home;          // where ".claude" is looked for (default: $HOME)
        std::optional<QString> cacheFile;     // default: <app data folder>/Kestrevane/claude-usage-cache.json
        std::shared_ptr<const Clock> clock;   // default: the system clocks
        // Called on the worker thread before each scan (tests use it to hold a scan).
        std::function<void(const CancellationToken&)> beforeScan;
    };

    static constexpr double fullScanInterval = 600;
    static constexpr double saveInterval = 300;

    explicit ClaudeUsage(QObject* parent = nullptr);
    explicit ClaudeUsage(Environment environment, QObject* parent = nullptr);
    ~ClaudeUsage() override;

    std::vector<ModuleID> modules() const override;
    void start(MetricStore& store, AppState& state) override;
    void stop() override;

    // One poll (also run by the timer): starts a scan unless one is running.
    void refresh();
    bool isRefreshing() const { return isRefreshing_; }
    // The poll interval in seconds: claudePollSeconds, at least 1 (5 without application state).
    double pollInterval() const;
    double currentInterval() const { return currentInterval_; }
    QString cacheFile() const;

signals:
    // A scan's result was adopted (after the store was written) or discarded.
    void scanFinished(bool adopted);

private:
    bool resolveSource();
    void openSource(const std::optional<QByteArray>& bookmark);
    void resetForTimeZone(const QString& zone);
    void publishEmptySnapshot();
    void scheduleTimer();
    void onTimerFire();
    void applyParseResult(quint64 generation, const QString& zone, double startedMonotonic, ClaudeParseResult result);

    Environment env_;
    QPointer<MetricStore> store_;
    QPointer<AppState> appState_;
    std::unique_ptr<RepeatingTimer> pollTimer_;
    WorkerThread worker_{QStringLiteral("the Claude Code reader")};
    std::optional<CancellationToken> parseToken_;
    quint64 parseGeneration_ = 0;
    bool isRefreshing_ = false;
    std::unique_ptr<SecurityScopedResource> sourceAccess_;
    std::optional<QString> sourceRoot_;
    std::optional<QByteArray> sourceBookmark_;
    bool sourceWasAttempted_ = false;
    ClaudeCache cache_;
    std::shared_ptr<const ClaudeSnapshotBasis> basis_;  // travels with cache_
    std::optional<ClaudeCacheSummary> summary_;         // so does this
    std::optional<QString> currentFile_;
    std::optional<double> lastDirectoryScan_;  // monotonic seconds
    ClaudeFingerprint directoryFingerprint_;
    // Used by the scans on the worker only (one at a time), never on this thread.
    std::shared_ptr<ClaudeProjectsWatch> projectsWatch_ = std::make_shared<ClaudeProjectsWatch>();
    double currentInterval_ = 5.0;
    bool persistenceLoaded_ = false;
    std::optional<double> persistedAt_;        // monotonic seconds
    bool unsavedChanges_ = false;
    QString cacheTimeZone_;
    QString cacheFilePath_; // cacheFile(), found once when the service starts
};

} // namespace kestrevane
