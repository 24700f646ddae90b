#pragma once
// The user's settings and the application's interface state, observed by every view. Setters
// store an equal value silently and signal a real change; in-place edits always signal. Every
// assignment or edit of a saved field (appearance, skin, accent, order, hidden, display modes,
// prefs, externalAccess, the two window origins) restarts a 0.4 s wait, after which state.json is
// written on a background queue, one write at a time, in order.
#include "core/AccentChoice.h"
#include "core/AITab.h"
#include "core/AlertLogEntry.h"
#include "core/Appearance.h"
#include "core/BatteryHistorySink.h"
#include "core/Clock.h"
#include "core/ClockSettings.h"
#include "core/DashboardShortcut.h"
#include "core/ExternalAccessConfig.h"
#include "core/HelperStatus.h"
#include "core/HistoryFocus.h"
#include "core/MediaInterest.h"
#include "core/MenuBarChartStyle.h"
#include "core/MenuBarDisplayMode.h"
#include "core/MenuBarReadout.h"
#include "core/ModuleID.h"
#include "core/OKLCH.h"
#include "core/Prefs.h"
#include "core/ScreenDescription.h"
#include "core/SerialTaskQueue.h"
#include "core/Skin.h"
#include "core/StateSnapshot.h"
#include "core/TemperatureUnit.h"
#include "core/Theme.h"
#include "core/VNotification.h"
#include "core/WindowOrigin.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kestrevane {

class Persistence;

class AppState : public QObject {
    Q_OBJECT
public:
    // The wait between the last change of a saved field and the write.
    static constexpr int saveDelayMs = 400;

    // With persistence enabled the state writes through `persistence` (the standard location
    // when none is given); without, it never writes a file. The save delay is measured on
    // `clock`'s monotonic side.
    explicit AppState(bool persistenceEnabled, std::shared_ptr<Persistence> persistence = nullptr,
                      std::shared_ptr<const Clock> clock = Clock::system(), QObject* parent = nullptr);
    ~AppState() override;

    bool persistenceEnabled() const { return persistenceEnabled_; }
    // The state file this state writes; null without persistence.
    const std::shared_ptr<Persistence>& persistence() const { return persistence_; }

    // The battery history store, owned by the state; null until one is installed. Its changes
    // come out as batteryHistoryChanged (history/BatteryHistoryStore.h has the typed accessor).
    BatteryHistorySink* batteryHistory() const { return batteryHistory_.get(); }
    void setBatteryHistory(std::unique_ptr<BatteryHistorySink> store) {
        batteryHistory_ = std::move(store);
        if (batteryHistory_) {
            connect(batteryHistory_.get(), &BatteryHistorySink::changed, this, &AppState::batteryHistoryChanged);
        }
        emit batteryHistoryChanged();
    }

    // --- saved fields
    Appearance appearance() const { return appearance_; }
    void setAppearance(Appearance value);
    Skin skin() const { return skin_; }
    void setSkin(Skin value);
    AccentChoice accent() const { return accent_; }
    void setAccent(AccentChoice value);
    const std::vector<ModuleID>& order() const { return order_; }
    void setOrder(const std::vector<ModuleID>& value);
    void modifyOrder(const std::function<void(std::vector<ModuleID>&)>& edit);
    const std::set<ModuleID>& hidden() const { return hidden_; }
    void setHidden(const std::set<ModuleID>& value);
    void modifyHidden(const std::function<void(std::set<ModuleID>&)>& edit);
    const std::map<ModuleID, MenuBarDisplayMode>& menuBarDisplayModes() const { return menuBarDisplayModes_; }
    void setMenuBarDisplayModes(const std::map<ModuleID, MenuBarDisplayMode>& value);
    void modifyMenuBarDisplayModes(const std::function<void(std::map<ModuleID, MenuBarDisplayMode>&)>& edit);
    const Prefs& prefs() const { return prefs_; }
    void setPrefs(const Prefs& value);
    // Edits prefs in place: always signals and schedules the save, changed or not.
    void modifyPrefs(const std::function<void(Prefs&)>& edit);
    const ExternalAccessConfig& externalAccess() const { return externalAccess_; }
    void setExternalAccess(const ExternalAccessConfig& value);
    void modifyExternalAccess(const std::function<void(ExternalAccessConfig&)>& edit);
    const std::optional<WindowOrigin>& settingsPos() const { return settingsPos_; }
    void setSettingsPos(const std::optional<WindowOrigin>& value);
    const std::optional<WindowOrigin>& historyPos() const { return historyPos_; }
    void setHistoryPos(const std::optional<WindowOrigin>& value);

    // --- fields of the running application (never saved)
    Appearance systemAppearance() const { return systemAppearance_; }
    void setSystemAppearance(Appearance value);
    bool increaseContrast() const { return increaseContrast_; }
    void setIncreaseContrast(bool value);
    const std::optional<ModuleID>& active() const { return active_; }
    void setActive(const std::optional<ModuleID>& value);
    // How eagerly Now Playing is wanted, from the open panel and the hidden items.
    MediaInterest mediaInterest() const { return mediaInterestFor(active_, hidden_); }
    AITab aiTab() const { return aiTab_; }
    void setAiTab(AITab value);
    const std::vector<VNotification>& notifications() const { return notifications_; }
    void setNotifications(const std::vector<VNotification>& value);
    void modifyNotifications(const std::function<void(std::vector<VNotification>&)>& edit);
    const std::vector<AlertLogEntry>& alertLog() const { return alertLog_; }
    void setAlertLog(const std::vector<AlertLogEntry>& value);
    void modifyAlertLog(const std::function<void(std::vector<AlertLogEntry>&)>& edit);
    const std::optional<HistoryFocus>& historyFocus() const { return historyFocus_; }
    void setHistoryFocus(const std::optional<HistoryFocus>& value);
    bool reduceTransparency() const { return reduceTransparency_; }
    void setReduceTransparency(bool value);
    bool statusItemHidden() const { return statusItemHidden_; }
    void setStatusItemHidden(bool value);
    const std::optional<QString>& requestedSettingsTab() const { return requestedSettingsTab_; }
    void setRequestedSettingsTab(const std::optional<QString>& value);
    const HelperStatus& helperStatus() const { return helperStatus_; }
    void setHelperStatus(const HelperStatus& value);
    const std::optional<QString>& claudeAccessError() const { return claudeAccessError_; }
    void setClaudeAccessError(const std::optional<QString>& value);
    const std::optional<QString>& codexAccessError() const { return codexAccessError_; }
    void setCodexAccessError(const std::optional<QString>& value);
    bool dashboardShortcutAvailable() const { return dashboardShortcutAvailable_; }
    void setDashboardShortcutAvailable(bool value);
    bool calendarAccessIsBusy() const { return calendarAccessIsBusy_; }
    void setCalendarAccessIsBusy(bool value);
    const std::optional<QString>& calendarAccessMessage() const { return calendarAccessMessage_; }
    void setCalendarAccessMessage(const std::optional<QString>& value);

    // --- hooks other subsystems install (plain stored functions)
    std::function<void(const AlertLogEntry&)> openAlertHistory = [](const AlertLogEntry&) {};
    std::function<bool(DashboardShortcut)> registerDashboardShortcut = [](DashboardShortcut) { return true; };
    std::function<void()> requestCalendarAccess = [] {};
    // Registers the stored shortcut choice (none counts as Ctrl+Alt+Super+S) and publishes
    // whether it is held: true for off or a successful registration.
    void refreshDashboardShortcut();
    // The Settings window's setter: stores the choice (scheduling the save) and re-registers.
    void setDashboardShortcut(DashboardShortcut shortcut);
    std::function<void()> openMenuBarCustomiser = [] {};

    // --- saving
    // Writes the current saved fields now (cancelling a pending debounced save). The write runs
    // on the background queue after any earlier write.
    void saveNow();
    // The saved fields as one consistent copy.
    StateSnapshot makeSnapshot() const;
    // Whether a debounced save is waiting.
    bool hasPendingSave() const { return saveDueAt_.has_value(); }
    // Writes when the debounced save is due on the clock, else waits for the rest of the delay
    // (the save timer calls it).
    void saveIfDue();
    // Waits until every write started so far has finished; false when the time ran out.
    bool waitForWrites(int timeoutMs);
    // Termination: saveNow, then wait for the writes, at most `timeoutMs` in all.
    bool flushForTermination(int timeoutMs = 5000);

    // --- arrangement of the modules
    std::vector<ModuleID> visibleModules() const;
    void moveModule(ModuleID module, ModuleID target);
    void toggleHidden(ModuleID module);
    void stepActive(int step);

    struct MenuBarFit {
        std::set<ModuleID> hidden;
        bool compact = false;
        friend bool operator==(const MenuBarFit&, const MenuBarFit&) = default;
    };
    // The modules to show for the given screens; nothing for no screens. `hasInternalBattery`
    // asks the system's power supplies (the application passes platform::hasInternalBattery);
    // without it the machine counts as having no battery.
    static std::optional<MenuBarFit> firstRunMenuBarFit(const std::vector<ScreenDescription>& screens,
                                                        const std::function<bool()>& hasInternalBattery = {});
    std::optional<std::set<ModuleID>> applyFirstRunMenuBarFit(const std::vector<ScreenDescription>& screens,
                                                              const std::function<bool()>& hasInternalBattery = {});
    void fillDefaultClockLayout();
    ClockSettings clockSettings() const { return ClockSettings::fromPrefs(prefs_); }

    // --- per-module menu-bar settings
    MenuBarDisplayMode displayMode(ModuleID module) const;
    void setDisplayMode(MenuBarDisplayMode mode, ModuleID module);
    void replaceDisplayModes(std::map<ModuleID, MenuBarDisplayMode> modes);
    MenuBarChartStyle chartStyle(ModuleID module) const;
    void setChartStyle(MenuBarChartStyle style, ModuleID module);
    MenuBarReadout readout(ModuleID module) const;
    void setReadout(MenuBarReadout readout, ModuleID module);

    // --- derived looks
    Theme theme() const;
    Appearance resolvedAppearance() const;
    TemperatureUnit temperatureUnit() const;
    OKLCH paletteBase(ModuleID module) const;

signals:
    void appearanceChanged();
    void skinChanged();
    void accentChanged();
    void orderChanged();
    void hiddenChanged();
    void menuBarDisplayModesChanged();
    void prefsChanged();
    void externalAccessChanged();
    void settingsPosChanged();
    void historyPosChanged();
    void systemAppearanceChanged();
    void increaseContrastChanged();
    void activeChanged();
    void aiTabChanged();
    void notificationsChanged();
    void alertLogChanged();
    void historyFocusChanged();
    void reduceTransparencyChanged();
    void statusItemHiddenChanged();
    void requestedSettingsTabChanged();
    void helperStatusChanged();
    void claudeAccessErrorChanged();
    void codexAccessErrorChanged();
    void dashboardShortcutAvailableChanged();
    void calendarAccessIsBusyChanged();
    void calendarAccessMessageChanged();
    // A battery history store was installed, or what it holds changed.
    void batteryHistoryChanged();

private:
    void scheduleSave();

    const bool persistenceEnabled_;
    std::shared_ptr<Persistence> persistence_;
    std::unique_ptr<BatteryHistorySink> batteryHistory_;

    // The last theme and what it was made from (every strip item asks for it on every tick).
    struct ThemeMemo {
        Skin skin;
        std::optional<ModuleID> base;
        bool light;
        AccentChoice accent;
        bool increaseContrast;
        Theme theme;
    };
    mutable std::optional<ThemeMemo> themeMemo_;

    Appearance appearance_ = Appearance::system;
    Appearance systemAppearance_ = Appearance::dark;
    bool increaseContrast_ = false;
    Skin skin_ = Skin::native;
    AccentChoice accent_ = AccentChoice::blue;
    std::vector<ModuleID> order_;
    std::set<ModuleID> hidden_;
    std::map<ModuleID, MenuBarDisplayMode> menuBarDisplayModes_;
    std::optional<ModuleID> active_;
    Prefs prefs_;
    ExternalAccessConfig externalAccess_;
    AITab aiTab_ = AITab::limits;
    std::vector<VNotification> notifications_;
    std::vector<AlertLogEntry> alertLog_;
    std::optional<HistoryFocus> historyFocus_;
    std::optional<WindowOrigin> settingsPos_;
    std::optional<WindowOrigin> historyPos_;
    bool reduceTransparency_ = false;
    bool statusItemHidden_ = false;
    std::optional<QString> requestedSettingsTab_;
    HelperStatus helperStatus_ = HelperStatus::builtIn();
    std::optional<QString> claudeAccessError_;
    std::optional<QString> codexAccessError_;
    bool dashboardShortcutAvailable_ = true;
    bool calendarAccessIsBusy_ = false;
    std::optional<QString> calendarAccessMessage_;

    std::shared_ptr<const Clock> clock_;
    std::optional<double> saveDueAt_; // monotonic seconds of the pending debounced save
    QTimer saveWork_;                 // wakes the pending debounced save
    std::unique_ptr<SerialTaskQueue> writeQueue_; // the chain of state-file writes
};

} // namespace kestrevane
