#pragma once
// The clock module's data source: reads the coming week's events from the calendar store on its
// own worker and publishes them as MetricStore::calendar; refreshes every 60 s and soon after the
// granted folder's files change (as the store's own watch tells, through its change descriptor: the
// main thread does nothing per file or folder); carries out the user's request for calendar access (the folder
// chooser), reporting it through AppState::calendarAccessIsBusy and calendarAccessMessage.
//
// Every read carries a request id; a result whose id is no longer the newest is dropped, so an
// access request always wins over a read it overtook, and nothing arrives after stop(). Going away
// cancels a read in flight and waits for it at most `quitWaitMs`; a read that does not stop by
// then is left to the process's exit (its worker is never waited for again), so quitting goes on
// to save.
#include "calendar/CalendarStore.h"
#include "core/RepeatingTimer.h"
#include "core/SamplerService.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

namespace kestrevane {

class AppState;
class FolderChooserPanel;
class MetricStore;

class CalendarProvider : public QObject, public SamplerService {
    Q_OBJECT
public:
    using ChooserFactory = std::function<std::unique_ptr<FolderChooserPanel>()>;
    // Runs a read somewhere; by default on the provider's worker thread.
    using Runner = std::function<void(std::function<void()> job)>;

    struct Options {
        std::shared_ptr<CalendarStore> store;
        ChooserFactory chooser;
        Runner runner;                               // empty: the worker thread
        double refreshSeconds = 60;
        int changeCoalesceMs = 400;                  // quiet time after a file change before reading
        std::function<Date()> now = [] { return Date::now(); };
    };
    // The folder store over the user's grant, the desktop's folder dialog.
    static Options standardOptions();

    static constexpr int quitWaitMs = 1500;

    explicit CalendarProvider(Options options = standardOptions());
    ~CalendarProvider() override;

    std::vector<ModuleID> modules() const override { return {ModuleID::clk}; }
    void start(MetricStore& store, AppState& state) override;
    void stop() override;

    // Starts a read; with `requestingAccess` the folder chooser comes first and its choice becomes
    // the grant. A request replaces a read in flight; a plain refresh leaves one alone.
    void refresh(bool requestingAccess);
    // A plain read unless one is in flight (then, for a change of the files, one more right after).
    void refreshIfIdle();

    bool isReading() const { return inFlight_; }
    quint64 requestID() const { return requestID_; }

private:
    void startRead(quint64 id, bool requestingAccess);
    void finish(quint64 id, bool requestingAccess, const CalendarReadOutcome& outcome);
    void chosen(quint64 id, const std::optional<QString>& folder);
    void cancelInFlight();
    // Follows the store's change descriptor while the provider runs and no read is in flight.
    void followChanges(bool follow);

    Options options_;
    QPointer<MetricStore> metricStore_;
    QPointer<AppState> appState_;
    bool inFlight_ = false;
    bool changePending_ = false;
    quint64 requestID_ = 0;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::unique_ptr<FolderChooserPanel> chooser_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::unique_ptr<QSocketNotifier> changes_;  // on the store's change descriptor
    QTimer coalesce_;
    // The worker; released without waiting when a read outlasts the quit wait.
    std::unique_ptr<QThreadPool> pool_;
};

} // namespace kestrevane
