/*
 * Builds the general settings page, a column of labelled rows that each hold one control. A user's
 * change goes from the control into AppState, or for launch at login through setLaunchAtLogin,
 * which also calls the login item. In the other direction AppState's signals run refresh, which
 * sets every control from the current state. The syncing_ flag is up during refresh so that the
 * switches and the checkbox don't write those updates back. The login item is read again at
 * construction and whenever the page is shown by the program, and the preference is made to match
 * it.
 */
#include "settings/GeneralTab.h"

#include "core/AppState.h"
#include "settings/AccentPicker.h"
#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"
#include "settings/WorldClocksEditor.h"
#include "theme/AccessibleNaming.h"
#include "theme/SegmentedControl.h"
#include "theme/ToggleSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kestrevane {

using settings::SettingRow;
namespace texts = settingstexts;

namespace {

// Controls store their choices as QVariants. Going through int spares the enums a metatype
// registration; fromValue is the way back and must be given the same enum, because the variant no
// longer knows which one it came from.
template <typename Enum>
QVariant value(Enum e) {
    return QVariant(static_cast<int>(e));
}

template <typename Enum>
Enum fromValue(const QVariant& v) {
    return static_cast<Enum>(v.toInt());
}

} // namespace

GeneralTab::GeneralTab(AppState& state, LoginItemControl loginItem, WorldClockSource catalogue,
                       const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), state_(state), loginItem_(std::move(loginItem)), environment_(environment) {
    QVBoxLayout* column = nullptr;
    settings::makeScrollingPage(this, 0, &column);
    QWidget* content = column->parentWidget();
    column->addWidget(new settings::TabTitle(texts::generalTitle(), environment, content));

    const auto segmented = [&](std::vector<SegmentOption> options, double hPad) {
        return new SegmentedControl(std::move(options), QVariant(), hPad, 4, environment, content);
    };
    // A row's choices are read as one group named by the row's label.
    const auto row = [&](const QString& key, const QString& desc, QWidget* control) {
        // A control that already has an accessible name keeps it.
        if (control->accessibleName().isEmpty()) {
            nameAccessibleGroup(control, key);
        }
        auto* settingRow = new SettingRow(key, desc, control, environment, content);
        column->addWidget(settingRow);
        return settingRow;
    };

    appearance_ = segmented({{value(Appearance::system), texts::appearanceAuto()},
                             {value(Appearance::dark), texts::appearanceDark()},
                             {value(Appearance::light), texts::appearanceLight()}},
                            12);
    connect(appearance_, &SegmentedControl::selectionChanged, this,
            [this](const QVariant& v) { state_.setAppearance(fromValue<Appearance>(v)); });
    row(texts::appearance(), texts::appearanceDesc(), appearance_);

    skin_ = segmented({{value(Skin::native), texts::skinNative()}, {value(Skin::expressive), texts::skinExpressive()}},
                      12);
    connect(skin_, &SegmentedControl::selectionChanged, this,
            [this](const QVariant& v) { state_.setSkin(fromValue<Skin>(v)); });
    row(texts::skin(), texts::skinDesc(), skin_);

    panelLayout_ = segmented({{value(PanelLayout::classic), texts::layoutClassic()},
                              {value(PanelLayout::tiles), texts::layoutTiles()},
                              {value(PanelLayout::hero), texts::layoutHero()}},
                             12);
    connect(panelLayout_, &SegmentedControl::selectionChanged, this, [this](const QVariant& v) {
        state_.modifyPrefs([layout = fromValue<PanelLayout>(v)](Prefs& prefs) { prefs.panelLayout = layout; });
    });
    row(texts::panelLayout(), texts::panelLayoutDesc(), panelLayout_);

    // Takes the resolved appearance, not the user's setting, which can also be system and names no
    // concrete look.
    accent_ = new AccentPicker(state.accent(), state.resolvedAppearance(), environment, content);
    connect(accent_, &AccentPicker::chosen, this, [this](AccentChoice choice) { state_.setAccent(choice); });
    accentRow_ = row(texts::accent(), texts::accentDescNative(), accent_);

    launch_ = new ToggleSwitch(false, std::nullopt, texts::launchAtLogin(), environment, content);
    // Switches report every change of the user's, by mouse or by a screen reader's toggle; the
    // page's own updates are not reported back.
    connect(launch_, &QAbstractButton::toggled, this, [this](bool on) {
        // refresh calls setOn, which may toggle the switch. Without the test, loading the page
        // would write to the login item as if the user had asked for it.
        if (!syncing_) {
            setLaunchAtLogin(on);
        }
    });
    row(texts::launchAtLogin(), texts::launchAtLoginDesc(), launch_);
    // Sits directly under the launch row and stays hidden until switching the login item fails.
    loginErrorLabel_ = settings::makeLabel(QString(), content, true);
    loginErrorLabel_->setContentsMargins(0, 6, 0, 0);
    loginErrorLabel_->hide();
    column->addWidget(loginErrorLabel_);

    compact_ = new ToggleSwitch(false, std::nullopt, texts::compactCharts(), environment, content);
    connect(compact_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!syncing_) {
            state_.modifyPrefs([on](Prefs& prefs) { prefs.compactMenuBar = on; });
        }
    });
    row(texts::compactCharts(), texts::compactChartsDesc(), compact_);

    // A row takes a single control, so the list and the checkbox share a container. The container
    // has no accessible name, which makes the row helper name it as a group.
    auto* clockControl = new QWidget(content);
    auto* clockRow = new QHBoxLayout(clockControl);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->setSpacing(10);
    clock_ = new QComboBox(clockControl);
    nameComboBox(clock_, texts::menuBarClock());
    clock_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (ClockLayout layout : allClockLayouts) {
        clock_->addItem(title(layout), value(layout));
    }
    // activated reports only the user's own choice and not setCurrentIndex, so no syncing_ test is
    // needed here, unlike for the checkbox below.
    connect(clock_, &QComboBox::activated, this, [this](int index) {
        const auto layout = fromValue<ClockLayout>(clock_->itemData(index));
        state_.modifyPrefs([layout](Prefs& prefs) { prefs.clockLayout = layout; });
    });
    seconds_ = new QCheckBox(texts::seconds(), clockControl);
    connect(seconds_, &QAbstractButton::toggled, this, [this](bool on) {
        if (!syncing_) {
            state_.modifyPrefs([on](Prefs& prefs) { prefs.showSeconds = on; });
        }
    });
    clockRow->addWidget(clock_);
    clockRow->addWidget(seconds_);
    row(texts::menuBarClock(), texts::menuBarClockDesc(), clockControl);

    temperature_ = segmented({{value(TemperatureUnit::celsius), texts::celsius()},
                              {value(TemperatureUnit::fahrenheit), texts::fahrenheit()}},
                             12);
    connect(temperature_, &SegmentedControl::selectionChanged, this, [this](const QVariant& v) {
        state_.modifyPrefs([unit = fromValue<TemperatureUnit>(v)](Prefs& prefs) { prefs.temperatureUnit = unit; });
    });
    row(texts::temperature(), texts::temperatureDesc(), temperature_);

    shortcut_ = segmented({{value(DashboardShortcut::off), texts::shortcutOff()},
                           {value(DashboardShortcut::controlOptionCommandS), texts::shortcutS()},
                           {value(DashboardShortcut::controlOptionCommandD), texts::shortcutD()},
                           {value(DashboardShortcut::controlOptionCommandM), texts::shortcutM()}},
                          9);
    connect(shortcut_, &SegmentedControl::selectionChanged, this,
            [this](const QVariant& v) { state_.setDashboardShortcut(fromValue<DashboardShortcut>(v)); });
    shortcutRow_ = row(texts::openDashboard(), texts::openDashboardDesc(), shortcut_);

    worldClocks_ = new WorldClocksEditor(state, std::move(catalogue), environment, content);
    column->addWidget(worldClocks_);
    column->addStretch(1);

    // One slot serves them all, as refresh reads the whole state again anyway. The braced list
    // compiles only while these signals share one pointer type; a signal with other arguments
    // needs its own connect.
    for (auto signal : {&AppState::prefsChanged, &AppState::appearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::systemAppearanceChanged,
                        &AppState::dashboardShortcutAvailableChanged}) {
        connect(&state_, signal, this, &GeneralTab::refresh);
    }
    // Styles must come after all controls exist. The login status is read last and refreshes the
    // page once more with the result.
    restyle();
    refreshLoginStatus();
}

void GeneralTab::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    restyle();
}

void GeneralTab::restyle() {
    settings::styleLabel(loginErrorLabel_, environment_.fonts.label(10.5), environment_.theme.bad);
    settings::styleScrollBars(this, environment_.theme);
    // The picker and the checkbox are the toolkit's own: they take the page's colours.
    const Theme& t = environment_.theme;
    // Starts from the list's current palette, so roles not set below keep their values. The
    // checkbox then gets the same palette.
    QPalette palette = clock_->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, t.text);
    }
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window}) {
        palette.setColor(role, environment_.isDark() ? QColor(0x3a, 0x3c, 0x44) : QColor(0xf4, 0xf4, 0xf6));
    }
    palette.setColor(QPalette::Highlight, t.accent);
    clock_->setPalette(palette);
    seconds_->setPalette(palette);
    seconds_->setFont(environment_.fonts.label(12));
    clock_->setFont(environment_.fonts.label(12));
    refresh();
}

// Sets every control from AppState and never writes to it. syncing_ must enclose all of it,
// because setChecked emits toggled whenever the value changes.
void GeneralTab::refresh() {
    syncing_ = true;
    const Prefs& prefs = state_.prefs();
    appearance_->setSelection(value(state_.appearance()));
    skin_->setSelection(value(state_.skin()));
    panelLayout_->setSelection(value(prefs.panelLayout));
    const bool expressive = state_.skin() == Skin::expressive;
    accent_->setSelection(state_.accent());
    accent_->setAppearance(state_.resolvedAppearance());
    // The expressive skin doesn't use the chosen accent, so the picker is switched off, and the
    // row's description changes along with it.
    accent_->setDimmed(expressive);
    accentRow_->setDesc(expressive ? texts::accentDescExpressive() : texts::accentDescNative());
    if (launch_->isChecked() != prefs.launchAtLogin) {
        launch_->setOn(prefs.launchAtLogin);
    }
    if (compact_->isChecked() != prefs.compactMenuBar) {
        compact_->setOn(prefs.compactMenuBar);
    }
    // findData gives -1 for a layout that is not in the list, and the box then shows no choice.
    clock_->setCurrentIndex(clock_->findData(value(state_.clockSettings().layout)));
    seconds_->setChecked(prefs.showSeconds);
    temperature_->setSelection(value(state_.temperatureUnit()));
    // The preference is optional; while it is unset the default shortcut is shown, without being
    // stored.
    shortcut_->setSelection(value(prefs.dashboardShortcut.value_or(defaultDashboardShortcut)));
    if (state_.dashboardShortcutAvailable()) {
        shortcutRow_->setDesc(texts::openDashboardDesc(), false);
    } else {
        shortcutRow_->setDesc(texts::shortcutTaken(), true);
    }
    // The error lives in loginError_ and not only in the label, so a refresh set off by some other
    // setting leaves it on screen.
    loginErrorLabel_->setText(loginError_.value_or(QString()));
    loginErrorLabel_->setVisible(loginError_.has_value());
    syncing_ = false;
}

void GeneralTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They are skipped, so an error message stays; when the program shows the page, the
    // login item is read anew and the error is cleared.
    if (!event->spontaneous()) {
        refreshLoginStatus();
    }
}

// Without an isEnabled callback the login item counts as off.
void GeneralTab::readLoginStatus() { loginEnabled_ = loginItem_.isEnabled && loginItem_.isEnabled(); }

void GeneralTab::refreshLoginStatus() {
    readLoginStatus();
    loginError_.reset();
    // Written even when unchanged: the entry on disk is the truth.
    state_.modifyPrefs([on = loginEnabled_](Prefs& prefs) { prefs.launchAtLogin = on; });
    refresh();
}

// Stores the wish first and then applies it. If that fails, the preference goes back to the
// opposite value: turning it on stores true, the error stores false, and the switch returns to off
// with the message below it. Without a setEnabled callback there is no error, so the preference
// stays as asked.
void GeneralTab::setLaunchAtLogin(bool on) {
    state_.modifyPrefs([on](Prefs& prefs) { prefs.launchAtLogin = on; });
    const std::optional<QString> error = loginItem_.setEnabled ? loginItem_.setEnabled(on) : std::nullopt;
    if (error) {
        // Set before the preference is put back, so that a refresh triggered by that change
        // already finds the message.
        loginError_ = *error;
        state_.modifyPrefs([on](Prefs& prefs) { prefs.launchAtLogin = !on; });
    } else {
        loginError_.reset();
    }
    readLoginStatus();
    // Needed even if the preference's own signal has refreshed the page already, because on
    // success the old error is cleared only after the preference was written.
    refresh();
}

}  // namespace kestrevane
