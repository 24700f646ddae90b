/*
 * Holds the application's settings and interface state, signals changes, and turns changes of
 * saved fields into delayed background writes. A saved field's setter or edit ends in
 * scheduleSave, which moves the deadline saveDueAt_ and keeps the timer saveWork_ running. The
 * timer calls saveIfDue, which either waits out the rest of the delay or calls saveNow to copy the
 * saved fields and queue the write. Fields of the running application only signal and never reach
 * scheduleSave. With persistence disabled neither persistence_ nor writeQueue_ is created, so the
 * saving methods check before they use them.
 */
#include "core/AppState.h"

#include "core/Persistence.h"
#include "core/StoreField.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {
using DisplayModeMap = std::map<ModuleID, MenuBarDisplayMode>;
} // namespace

AppState::AppState(bool persistenceEnabled, std::shared_ptr<Persistence> persistence,
                   std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), persistenceEnabled_(persistenceEnabled), clock_(clock ? std::move(clock) : Clock::system()) {
    // Assigned directly and not through the setters, so construction neither signals nor schedules
    // a write of the defaults.
    order_ = defaultModuleOrder();
    hidden_ = defaultHiddenModules();
    if (persistenceEnabled_) {
        // A persistence object passed while persistence is disabled is ignored, and persistence()
        // stays null.
        persistence_ = persistence ? std::move(persistence) : std::make_shared<Persistence>();
        writeQueue_ = std::make_unique<SerialTaskQueue>();
    }
    // Single shot, because saveIfDue decides on each wake-up whether another wait is needed.
    saveWork_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5%, which is 20 ms of the 400 ms delay.
    saveWork_.setTimerType(Qt::PreciseTimer);
    connect(&saveWork_, &QTimer::timeout, this, &AppState::saveIfDue);
}

// Stopping the timer drops a save that is still waiting, so the last change reaches the file only
// if saveNow or flushForTermination ran before destruction.
AppState::~AppState() { saveWork_.stop(); }

// --- saved fields

#define KESTREVANE_SAVED_SETTER(Type, Name, field, signal) \
    void AppState::set##Name(const Type& value) {          \
        if (storeField(field, value)) {                          \
            emit signal();                                  \
        }                                                   \
        scheduleSave();                                     \
    }

void AppState::setAppearance(Appearance value) {
    if (storeField(appearance_, value)) {
        emit appearanceChanged();
    }
    // Outside the condition on purpose of the rule above: an equal value stays silent but still
    // moves the deadline and leads to a write.
    scheduleSave();
}

void AppState::setSkin(Skin value) {
    if (storeField(skin_, value)) {
        emit skinChanged();
    }
    scheduleSave();
}

void AppState::setAccent(AccentChoice value) {
    if (storeField(accent_, value)) {
        emit accentChanged();
    }
    scheduleSave();
}

// These expand to the same pattern as setAppearance. DisplayModeMap is needed because the
// preprocessor would split std::map<ModuleID, MenuBarDisplayMode> at its comma into two macro
// arguments.
KESTREVANE_SAVED_SETTER(std::vector<ModuleID>, Order, order_, orderChanged)
KESTREVANE_SAVED_SETTER(std::set<ModuleID>, Hidden, hidden_, hiddenChanged)
KESTREVANE_SAVED_SETTER(DisplayModeMap, MenuBarDisplayModes, menuBarDisplayModes_,
                        menuBarDisplayModesChanged)
KESTREVANE_SAVED_SETTER(Prefs, Prefs, prefs_, prefsChanged)
KESTREVANE_SAVED_SETTER(ExternalAccessConfig, ExternalAccess, externalAccess_, externalAccessChanged)
KESTREVANE_SAVED_SETTER(std::optional<WindowOrigin>, SettingsPos, settingsPos_, settingsPosChanged)
KESTREVANE_SAVED_SETTER(std::optional<WindowOrigin>, HistoryPos, historyPos_, historyPosChanged)

#undef KESTREVANE_SAVED_SETTER

void AppState::modifyOrder(const std::function<void(std::vector<ModuleID>&)>& edit) {
    // The callback works on the live field, with no copy to compare against. The signal follows
    // the finished edit, so slots read the new value.
    edit(order_);
    emit orderChanged();
    scheduleSave();
}

void AppState::modifyHidden(const std::function<void(std::set<ModuleID>&)>& edit) {
    edit(hidden_);
    emit hiddenChanged();
    scheduleSave();
}

void AppState::modifyMenuBarDisplayModes(const std::function<void(std::map<ModuleID, MenuBarDisplayMode>&)>& edit) {
    edit(menuBarDisplayModes_);
    emit menuBarDisplayModesChanged();
    scheduleSave();
}

void AppState::modifyPrefs(const std::function<void(Prefs&)>& edit) {
    edit(prefs_);
    emit prefsChanged();
    scheduleSave();
}

void AppState::modifyExternalAccess(const std::function<void(ExternalAccessConfig&)>& edit) {
    edit(externalAccess_);
    emit externalAccessChanged();
    scheduleSave();
}

// --- fields of the running application

#define KESTREVANE_PLAIN_SETTER(Type, Name, field, signal) \
    void AppState::set##Name(const Type& value) {          \
        if (storeField(field, value)) {                          \
            emit signal();                                  \
        }                                                   \
    }

// Signals even while the user has chosen a fixed appearance; the value matters to
// resolvedAppearance only when the choice is Appearance::system.
void AppState::setSystemAppearance(Appearance value) {
    if (systemAppearance_ != value) {
        systemAppearance_ = value;
        emit systemAppearanceChanged();
    }
}

void AppState::setIncreaseContrast(bool value) {
    if (storeField(increaseContrast_, value)) {
        emit increaseContrastChanged();
    }
}

void AppState::setAiTab(AITab value) {
    if (aiTab_ != value) {
        aiTab_ = value;
        emit aiTabChanged();
    }
}

void AppState::setReduceTransparency(bool value) {
    if (storeField(reduceTransparency_, value)) {
        emit reduceTransparencyChanged();
    }
}

void AppState::setStatusItemHidden(bool value) {
    if (storeField(statusItemHidden_, value)) {
        emit statusItemHiddenChanged();
    }
}

void AppState::setDashboardShortcutAvailable(bool value) {
    if (storeField(dashboardShortcutAvailable_, value)) {
        emit dashboardShortcutAvailableChanged();
    }
}

void AppState::setCalendarAccessIsBusy(bool value) {
    if (storeField(calendarAccessIsBusy_, value)) {
        emit calendarAccessIsBusyChanged();
    }
}

KESTREVANE_PLAIN_SETTER(std::optional<ModuleID>, Active, active_, activeChanged)
KESTREVANE_PLAIN_SETTER(std::vector<VNotification>, Notifications, notifications_, notificationsChanged)
KESTREVANE_PLAIN_SETTER(std::vector<AlertLogEntry>, AlertLog, alertLog_, alertLogChanged)
KESTREVANE_PLAIN_SETTER(std::optional<HistoryFocus>, HistoryFocus, historyFocus_, historyFocusChanged)
KESTREVANE_PLAIN_SETTER(std::optional<QString>, RequestedSettingsTab, requestedSettingsTab_,
                        requestedSettingsTabChanged)
KESTREVANE_PLAIN_SETTER(HelperStatus, HelperStatus, helperStatus_, helperStatusChanged)
KESTREVANE_PLAIN_SETTER(std::optional<QString>, ClaudeAccessError, claudeAccessError_, claudeAccessErrorChanged)
KESTREVANE_PLAIN_SETTER(std::optional<QString>, CodexAccessError, codexAccessError_, codexAccessErrorChanged)
KESTREVANE_PLAIN_SETTER(std::optional<QString>, CalendarAccessMessage, calendarAccessMessage_,
                        calendarAccessMessageChanged)

#undef KESTREVANE_PLAIN_SETTER

void AppState::modifyNotifications(const std::function<void(std::vector<VNotification>&)>& edit) {
    edit(notifications_);
    emit notificationsChanged();
}

void AppState::modifyAlertLog(const std::function<void(std::vector<AlertLogEntry>&)>& edit) {
    edit(alertLog_);
    emit alertLogChanged();
}

// --- saving

void AppState::scheduleSave() {
    // No deadline is ever set without persistence, so hasPendingSave stays false.
    if (!persistenceEnabled_) {
        return;
    }
    // Each change moves the write to a full delay after it; a wake-up that comes early waits on.
    saveDueAt_ = clock_->monotonicSeconds() + saveDelayMs / 1000.0;
    // A running timer is left alone, so a burst of changes only moves the deadline. With changes
    // at 0 ms and 300 ms the timer fires at 400 ms, saveIfDue finds 300 ms left and rearms, and
    // the write is queued at about 700 ms.
    if (!saveWork_.isActive()) {
        saveWork_.start(saveDelayMs);
    }
}

void AppState::saveIfDue() {
    // An empty deadline means saveNow has already taken the change, so a late wake-up or a direct
    // call does nothing.
    if (!saveDueAt_) {
        return;
    }
    const double left = *saveDueAt_ - clock_->monotonicSeconds();
    if (left > 0) {
        // Rounded up so that the timer does not wake before the deadline: 0.0123 s left gives 13
        // ms, while cutting it to 12 ms would cost another round.
        saveWork_.start(std::max(1, static_cast<int>(std::ceil(left * 1000.0))));
        return;
    }
    saveNow();
}

StateSnapshot AppState::makeSnapshot() const {
    StateSnapshot snapshot;
    snapshot.schemaVersion = StateSnapshot::currentSchemaVersion;
    snapshot.appearance = appearance_;
    snapshot.skin = skin_;
    snapshot.accent = accent_;
    snapshot.order = order_;
    // The set is copied in its sorted order, so the same hidden modules give the same sequence
    // whatever order they were hidden in.
    snapshot.hidden.assign(hidden_.begin(), hidden_.end());
    snapshot.menuBarDisplayModes = Persistence::displayModeNames(menuBarDisplayModes_);
    snapshot.prefs = prefs_;
    snapshot.externalAccess = externalAccess_;
    snapshot.settingsPos = settingsPos_;
    snapshot.historyPos = historyPos_;
    return snapshot;
}

// Queues a write even when no change is pending.
void AppState::saveNow() {
    if (!persistenceEnabled_) {
        return;
    }
    // The timer and the deadline are cleared together, so the change queued below is not written
    // again by a later wake-up.
    saveWork_.stop();
    saveDueAt_.reset();
    // The snapshot is made here, on the calling thread, while the capture is built. The task owns
    // that copy and shares ownership of the persistence object, so it never reads live fields, and
    // later edits cannot alter what it writes.
    writeQueue_->enqueue([persistence = persistence_, snapshot = makeSnapshot()] { persistence->save(snapshot); });
}

bool AppState::waitForWrites(int timeoutMs) {
    // No queue means no write was ever started. With a queue, only writes already queued are
    // waited for; a change still in its delay is not included.
    if (!writeQueue_) {
        return true;
    }
    return writeQueue_->waitForIdle(timeoutMs);
}

bool AppState::flushForTermination(int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    saveNow();
    // The time spent in saveNow comes out of the same budget: if it took 20 ms of 5000, the wait
    // gets 4980. An overrun is passed on as 0, never as a negative timeout.
    const qint64 left = timeoutMs - elapsed.elapsed();
    return waitForWrites(static_cast<int>(left > 0 ? left : 0));
}

} // namespace kestrevane
