#pragma once
// The General page: appearance, skin, panel layout, accent, launch at login, compact charts, the
// menu-bar clock, the temperature unit and the Dashboard shortcut, then the world clocks. Every
// control writes AppState (or its prefs) at once and follows it back.
#include "settings/WorldClockSource.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace kestrevane {

class AccentPicker;
class AppState;
class SegmentedControl;
class ToggleSwitch;
class WorldClocksEditor;
namespace settings {
class SettingRow;
}

// The desktop's login item, as the switch needs it.
struct LoginItemControl {
    // Whether the system starts the application at login now.
    std::function<bool()> isEnabled;
    // Registers or unregisters; the error's description when that failed.
    std::function<std::optional<QString>(bool enabled)> setEnabled;
};

class GeneralTab : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    GeneralTab(AppState& state, LoginItemControl loginItem, WorldClockSource catalogue,
               const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;

    // Reads the system's status into the switch and rewrites the preference; clears the error.
    void refreshLoginStatus();
    // The switch's setter.
    void setLaunchAtLogin(bool on);
    const std::optional<QString>& loginError() const { return loginError_; }

    SegmentedControl* appearanceControl() const { return appearance_; }
    SegmentedControl* skinControl() const { return skin_; }
    SegmentedControl* panelLayoutControl() const { return panelLayout_; }
    AccentPicker* accentPicker() const { return accent_; }
    settings::SettingRow* accentRow() const { return accentRow_; }
    ToggleSwitch* launchSwitch() const { return launch_; }
    QLabel* loginErrorLabel() const { return loginErrorLabel_; }
    ToggleSwitch* compactSwitch() const { return compact_; }
    QComboBox* clockPicker() const { return clock_; }
    QCheckBox* secondsToggle() const { return seconds_; }
    SegmentedControl* temperatureControl() const { return temperature_; }
    SegmentedControl* shortcutControl() const { return shortcut_; }
    settings::SettingRow* shortcutRow() const { return shortcutRow_; }
    WorldClocksEditor* worldClocks() const { return worldClocks_; }

protected:
    // The page is built once and shown again with its reused window: the login item may have
    // changed meanwhile (the autostart entry deleted or written by hand), so it is read anew.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void restyle();
    void readLoginStatus();

    AppState& state_;
    LoginItemControl loginItem_;
    ViewEnvironment environment_;
    bool loginEnabled_ = false;
    bool syncing_ = false; // refresh is setting the controls
    std::optional<QString> loginError_;

    SegmentedControl* appearance_;
    SegmentedControl* skin_;
    SegmentedControl* panelLayout_;
    AccentPicker* accent_;
    settings::SettingRow* accentRow_;
    ToggleSwitch* launch_;
    QLabel* loginErrorLabel_;
    ToggleSwitch* compact_;
    QComboBox* clock_;
    QCheckBox* seconds_;
    SegmentedControl* temperature_;
    SegmentedControl* shortcut_;
    settings::SettingRow* shortcutRow_;
    WorldClocksEditor* worldClocks_;
};

}  // namespace kestrevane
