#pragma once
// The Codex usage service: polls the user's Codex session rollouts, follows the newest one for
// its token events and rate-limit windows, keeps the incremental cost ledger up to date, and
// publishes the result as MetricStore::codex (with the cxWeek history ring).
//
// Polls run on the main thread at the user's interval; each poll that may find something new
// starts one scan on a worker thread, which hands its outcome back with a queued call. A scan can
// be cancelled (stop, source change); a cancelled scan hands nothing back.
#include "ai/CancellationToken.h"
#include "ai/codex/CodexCostLedger.h"
#include "ai/codex/CodexLimitReading.h"
#include "ai/codex/CodexLogCache.h"
#include "core/Clock.h"
#include "core/CodexSnapshot.h"
#include "core/Date.h"
#include "core/SamplerService.h"
#include "core/WorkerThread.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;
class RepeatingTimer;
class SecurityScopedResource;
struct CodexRolloutTree;

// Where the service looks and writes, and its clocks (tests point them elsewhere).
struct CodexUsageOptions {
    QString home;                        // the user's home folder (empty: the real one)
    std::optional<QString> ledgerFile;   // absent: CodexCostLedger::fileURL()
    bool persistLedger = true;           // false: the ledger is never written
    std::shared_ptr<const Clock> clock;  // null: the system clocks
};

class CodexUsage : public QObject, public SamplerService {
    Q_OBJECT
public:
    using Options = CodexUsageOptions;

    // What one scan found.
    struct ScanOutcome {
        enum class Kind { parsed, waiting, unchanged, noData };
        Kind kind = Kind::unchanged;
        CodexSnapshot snapshot;                   // parsed
        QString path;                             // parsed, waiting: the followed log
        Date mtime;                               // parsed, waiting
        std::vector<CodexLogCache> caches;        // parsed, waiting
        std::optional<CodexLimitReading> mainLimits;  // parsed
    };

    static constexpr double kWalkInterval = 60;
    static constexpr double kStaleAge = 86400;

    explicit CodexUsage(Options options = {}, QObject* parent = nullptr);
    ~CodexUsage() override;

    std::vector<ModuleID> modules() const override { return {ModuleID::cx}; }
    void start(MetricStore& store, AppState& state) override;
    void stop() override;

    // One poll (the timer's job; tests call it directly).
    void refresh();
    // The user's poll interval in seconds (at least 1; 5 without a state).
    double pollInterval() const;
    bool isScanning() const { return isScanning_; }
    // The root folder being read, when one is known.
    const std::optional<QString>& sourceRoot() const { return sourceRoot_; }

    // The scan of one poll; depends only on its arguments and the files. Runs on the worker. The
    // event caches are taken over (moved into the outcome), never copied.
    // On a walk, `walked` (when given) is this poll's walk of the root's sessions folder.
    static ScanOutcome scan(const std::optional<QString>& lastPath, const std::optional<Date>& lastMTime, bool walk,
                            const QString& root, std::vector<CodexLogCache> cachedLogs,
                            const std::optional<CodexLimitReading>& previousLimits, Date now,
                            const CancellationToken* cancel = nullptr, const CodexRolloutTree* walked = nullptr);

signals:
    // A scan's outcome was taken over (after the store was written).
    void scanApplied();

private:
    bool resolveSource();
    void scheduleTimer();
    void publish(const CodexSnapshot& snapshot);
    void applyScanOutcome(ScanOutcome& outcome, CodexCostLedger&& ledger, const CodexSnapshot& final,
                          const CancellationToken& token);
    void cancelScan();
    Date now() const;

    Options options_;
    std::shared_ptr<const Clock> clock_;
    QPointer<MetricStore> store_;
    QPointer<AppState> appState_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::optional<CancellationToken> scanToken_;
    std::unique_ptr<SecurityScopedResource> sourceAccess_;
    std::optional<QString> sourceRoot_;
    std::optional<QByteArray> sourceBookmark_;
    bool sourceWasAttempted_ = false;
    double currentInterval_ = 5.0;
    bool isScanning_ = false;
    // The date of the last walk, on the same clock as the cost ledger's scan date, so that a poll
    // that walks is the poll whose ledger is due and one walk serves both.
    std::optional<Date> lastWalk_;
    std::optional<QString> lastPath_;
    std::optional<Date> lastMTime_;
    std::vector<CodexLogCache> cachedLogs_;
    std::optional<CodexLimitReading> mainLimits_;
    std::optional<CodexCostLedger> costLedger_;
    bool emptyPublished_ = false;
    WorkerThread pool_{QStringLiteral("the Codex reader")};
};

} // namespace kestrevane
