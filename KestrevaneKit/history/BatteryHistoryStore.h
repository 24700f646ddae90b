#pragma once
// The battery history: the unplugged periods the tracker closes and one health point per calendar
// day, kept across launches in battery-history.json. Owned by the application state; the sampling
// tick calls `record`. Main thread only; the file's read, copy aside and writes run one at a time,
// in order, on the store's own worker and hand their outcome back to the main thread.
//
// The file is read once, lazily at the first record, through core/DataFile (regular files only,
// never through a link, at most 2,000,000 bytes), and merged with what was recorded meanwhile.
// Nothing is saved before that merge. A file that can't be decoded is copied aside and replaced by
// the next save; an oversized one is renamed aside unread; when no copy could be made (or the name
// is held by a link, folder or FIFO) saving stays off for the run, so the file survives.
#include "core/BatteryHistorySink.h"
#include "core/Clock.h"
#include "core/SerialTaskQueue.h"
#include "history/BatteryHistoryArchive.h"
#include "history/BatterySessionTracker.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class AppState;

class BatteryHistoryStore : public BatteryHistorySink {
    Q_OBJECT
public:
    static constexpr qint64 maxFileBytes = 2'000'000;
    static constexpr double healthIntervalSeconds = 3600;
    static inline const QString fileName = QStringLiteral("battery-history.json");

    // `filePath` none: memory only, nothing is read or written. `clock` stamps the names of files
    // kept aside.
    explicit BatteryHistoryStore(std::optional<QString> filePath,
                                 std::shared_ptr<const Clock> clock = Clock::system(), QObject* parent = nullptr);
    ~BatteryHistoryStore() override;

    // The store the state holds, or null.
    static BatteryHistoryStore* of(const AppState& state);

    void record(const BatterySnapshot& battery, const Date& now) override;

    // Termination, on the main thread: waits for a running load (at most `loadWaitMs`), closes the
    // open period (kept when it lasted 60 s or more) and saves once more. The save runs on the
    // worker; waitForWrites waits for it.
    void finishForTermination(int loadWaitMs = 4000);
    // True when every write started so far has finished.
    bool writesFinished() const;
    // Waits (without the event loop) until every write started so far has finished; false when
    // `timeoutMs` ran out first.
    bool waitForWrites(int timeoutMs);

    const std::vector<BatterySession>& sessions() const { return sessions_; }
    const std::vector<BatteryHealthPoint>& health() const { return health_; }
    const BatterySessionTracker& tracker() const { return tracker_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& storageMessage() const { return storageMessage_; }
    const std::optional<QString>& filePath() const { return filePath_; }
    bool isLoaded() const { return loaded_; }
    // Saving is off for the rest of the run (the unreadable file could not be kept aside).
    bool isSavingOff() const { return archiveUnreadable_; }

signals:
    void sessionsChanged();
    void healthChanged();
    void trackerChanged();
    void isLoadingChanged();
    void storageMessageChanged();

private:
    struct LoadJob;
    struct LoadOutcome;

    void loadIfNeeded();
    void applyLoad();
    void scheduleSave();
    void storeClosed(const BatterySession& session);
    void setSessions(std::vector<BatterySession> value);
    void setHealth(std::vector<BatteryHealthPoint> value);
    void setIsLoading(bool value);
    void setStorageMessage(const std::optional<QString>& value);
    void announce(void (BatteryHistoryStore::*signal)());
    void announceTrackerIfChanged(const BatterySessionTracker& before);

    std::vector<BatterySession> sessions_;
    std::vector<BatteryHealthPoint> health_;
    BatterySessionTracker tracker_;
    bool isLoading_ = false;
    std::optional<QString> storageMessage_;
    std::optional<QString> filePath_;
    std::shared_ptr<const Clock> clock_;
    bool loaded_ = false;
    std::shared_ptr<LoadJob> loadJob_;
    std::optional<Date> lastHealthDate_;
    bool archiveUnreadable_ = false;
    SerialTaskQueue worker_;  // last: destroyed first, finishing the queued writes
};

} // namespace kestrevane
