// The General page: each row writes its field and the strip or the theme follows; launch at login
// through the login item, with its failure shown.
#include "SettingsTestSupport.h"

#include "settings/AccentPicker.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsSharedViews.h"
#include "strip/MenuBarStrip.h"
#include "theme/RenderSupport.h"
#include "theme/SegmentedControl.h"
#include "theme/ToggleSwitch.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace settingstest;

namespace {

// Holds what the page refers to along with the page. Members are destroyed in reverse order, so
// the tab goes first, while the state and the login item it uses still exist.
struct Page {
    std::unique_ptr<AppState> state = makeState();
    FakeLoginItem login;
    std::unique_ptr<GeneralTab> tab;

    // Kept apart from construction so a test can first arrange the state and the login entry; the
    // page reads both as it is built.
    void open() {
        tab = std::make_unique<GeneralTab>(*state, login.control(), smallSource(), environmentFor(*state));
    }
};

// Finds the selected segment by asking each in turn, ending at the first index without a button; 8
// is only an upper bound. With the second of three selected it returns 1, and with none selected
// -1.
int segmentIndex(const SegmentedControl& control) {
    for (int i = 0; i < 8 && control.segmentButton(i) != nullptr; ++i) {
        if (control.isSegmentSelected(i)) {
            return i;
        }
    }
    return -1;
}

// The strip coalesces its work on the event loop: let it run.
void settle() {
    // One pass can queue work that only the next one delivers, so a single call might leave the
    // strip half updated.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

// Each press must land in its field at once, with no event loop in between. The last step goes the
// other way, from the state to the control.
TEST(GeneralTabTest, SegmentedRowsWriteTheirFields) {
    Page page;
    page.open();
    GeneralTab& tab = *page.tab;
    AppState& state = *page.state;

    tab.appearanceControl()->pressSegment(2);
    EXPECT_EQ(state.appearance(), Appearance::light);
    // The resolved theme has to follow as well, not just the stored choice.
    EXPECT_EQ(state.theme().appearance, Appearance::light);
    tab.appearanceControl()->pressSegment(0);
    EXPECT_EQ(state.appearance(), Appearance::system);

    tab.skinControl()->pressSegment(1);
    EXPECT_EQ(state.skin(), Skin::expressive);

    tab.panelLayoutControl()->pressSegment(2);
    EXPECT_EQ(state.prefs().panelLayout, PanelLayout::hero);

    tab.temperatureControl()->pressSegment(1);
    EXPECT_EQ(state.prefs().temperatureUnit, TemperatureUnit::fahrenheit);
    // The preference is optional, while the state's own getter gives the unit in effect; after a
    // choice the two must agree.
    EXPECT_EQ(state.temperatureUnit(), TemperatureUnit::fahrenheit);

    // None stored shows Ctrl+Alt+Super+S; Off is stored as off.
    EXPECT_EQ(segmentIndex(*tab.shortcutControl()), 1);
    tab.shortcutControl()->pressSegment(0);
    EXPECT_EQ(state.prefs().dashboardShortcut, DashboardShortcut::off);
    // Turning the shortcut off leaves the ordinary description in place, not the warning about
    // another app.
    EXPECT_EQ(tab.shortcutRow()->desc(), QStringLiteral("Shortcut that works from any app"));

    // A write from elsewhere shows at once.
    state.setAppearance(Appearance::dark);
    EXPECT_EQ(segmentIndex(*tab.appearanceControl()), 1);
}

// A refused registration is reported in the row but doesn't undo the user's choice.
TEST(GeneralTabTest, ShortcutHeldByAnotherAppWarnsButIsStored) {
    Page page;
    // Installed before the page opens and refusing every shortcut, so the outcome doesn't depend
    // on what the desktop has taken.
    page.state->registerDashboardShortcut = [](DashboardShortcut) { return false; };
    page.open();
    page.tab->shortcutControl()->pressSegment(3);
    EXPECT_EQ(page.state->prefs().dashboardShortcut, DashboardShortcut::controlOptionCommandM);
    EXPECT_EQ(page.tab->shortcutRow()->desc(), QStringLiteral("Another app is using this shortcut"));
    // The warning is a state of its own beside the text, so both are checked.
    EXPECT_TRUE(page.tab->shortcutRow()->descWarns());
}

// Showing a default must not turn it into a stored choice.
TEST(GeneralTabTest, TemperatureShowsTheLocaleUnitWhileNoneIsStored) {
    Page page;
    page.open();
    // Worked out from the running process, so the test holds on a machine set to either unit:
    // index 1 for Fahrenheit, otherwise 0.
    const int expected = processDefaultTemperatureUnit() == TemperatureUnit::fahrenheit ? 1 : 0;
    EXPECT_EQ(segmentIndex(*page.tab->temperatureControl()), expected);
    // Had opening the page written the unit, a later change of locale would no longer show.
    EXPECT_FALSE(page.state->prefs().temperatureUnit.has_value());
}

// The accent counts only in the native skin. The expressive skin disables the picker but keeps the
// stored accent for the return.
TEST(GeneralTabTest, AccentFollowsSkinAndAppearance) {
    Page page;
    page.open();
    GeneralTab& tab = *page.tab;
    tab.accentPicker()->swatches()[2]->click();
    EXPECT_EQ(page.state->accent(), AccentChoice::orange);
    EXPECT_EQ(tab.accentRow()->desc(), QStringLiteral("Highlight colour"));

    page.state->setSkin(Skin::expressive);
    EXPECT_EQ(tab.accentRow()->desc(), QStringLiteral("Expressive uses each module's colour"));
    EXPECT_FALSE(tab.accentPicker()->isEnabled());
    // Disabling the picker disables its children, and click() on a disabled button does nothing,
    // so the accent stays orange.
    tab.accentPicker()->swatches()[0]->click();
    EXPECT_EQ(page.state->accent(), AccentChoice::orange);
    page.state->setSkin(Skin::native);
    EXPECT_TRUE(tab.accentPicker()->isEnabled());

    // "Auto" follows what the desktop shows.
    page.state->setAppearance(Appearance::system);
    page.state->setSystemAppearance(Appearance::light);
    EXPECT_EQ(tab.accentPicker()->swatches()[0]->accessibleName(), QStringLiteral("blue"));
    page.state->setSystemAppearance(Appearance::dark);
}

// The page and a real strip share one state; the page writes the preferences, and the strip's
// width shows that it picked them up.
TEST(GeneralTabTest, ClockAndCompactChartsWriteAndTheStripFollows) {
    Page page;
    page.state->setOrder({ModuleID::cpu, ModuleID::clk});
    page.state->setHidden({});
    // The compact setting is about charts, so the CPU module has to show one for the strip to have
    // something to shrink.
    page.state->setDisplayMode(MenuBarDisplayMode::chart, ModuleID::cpu);
    page.open();
    MetricStore store;
    MenuBarStrip strip(store, *page.state, nullptr, {});
    settle();
    // Measured only after the strip has settled; an earlier width could make the comparison below
    // meaningless.
    const qreal wide = strip.naturalWidth();

    page.tab->compactSwitch()->click();
    settle();
    EXPECT_TRUE(page.state->prefs().compactMenuBar);
    EXPECT_LT(strip.naturalWidth(), wide);

    // The entry is found by its layout value, not its position, so reordering the menu doesn't
    // break the test.
    const int full = page.tab->clockPicker()->findData(static_cast<int>(ClockLayout::fullDateTime));
    page.tab->clockPicker()->setCurrentIndex(full);
    // Changing the index from code doesn't emit activated(), which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    emit page.tab->clockPicker()->activated(full);
    EXPECT_EQ(page.state->prefs().clockLayout, ClockLayout::fullDateTime);
    page.tab->secondsToggle()->click();
    EXPECT_EQ(page.state->prefs().showSeconds, false);
    EXPECT_EQ(page.tab->clockPicker()->currentIndex(), full); // a stored layout stays put
}

// Compares the strip's pixels around a switch from light to dark, made through the page and not on
// the strip.
TEST(GeneralTabTest, AppearanceRepaintsTheStrip) {
    Page page;
    page.state->setOrder({ModuleID::cpu});
    page.state->setHidden({});
    page.state->setAppearance(Appearance::light);
    page.open();
    MetricStore store;
    MenuBarStrip strip(store, *page.state, nullptr, {});
    settle();
    // One size serves both renderings: images of different sizes are unequal anyway, which would
    // hide a strip that kept its old colours.
    const QSize size = strip.sizeHint();
    const QImage before = themetest::render(strip, size);
    page.tab->appearanceControl()->pressSegment(1);
    settle();
    const QImage after = themetest::render(strip, size);
    EXPECT_NE(before, after);
}

// The login item holds the truth and the preference mirrors it. The steps run through an accepted
// change, a refused one and a recovery, each starting from what the last one left.
TEST(GeneralTabTest, LaunchAtLoginGoesThroughTheLoginItem) {
    Page page;
    // Set before opening, while the preference is left alone, so the value found afterwards must
    // come from the entry.
    page.login.enabled = true;
    page.open();
    // Opening reads the entry and rewrites the preference.
    EXPECT_TRUE(page.state->prefs().launchAtLogin);
    EXPECT_TRUE(page.tab->launchSwitch()->isOn());

    // The entry, the preference and the switch must end up agreeing; checking the switch alone
    // would miss an entry that was never removed.
    page.tab->launchSwitch()->click();
    EXPECT_FALSE(page.login.enabled);
    EXPECT_FALSE(page.state->prefs().launchAtLogin);
    EXPECT_FALSE(page.tab->loginError().has_value());

    // A refused change springs back and says why, until the next good change.
    page.login.failWith = QStringLiteral("The autostart folder is read-only.");
    page.tab->launchSwitch()->click();
    EXPECT_FALSE(page.state->prefs().launchAtLogin);
    EXPECT_FALSE(page.tab->launchSwitch()->isOn());
    EXPECT_EQ(page.tab->loginErrorLabel()->text(), QStringLiteral("The autostart folder is read-only."));
    EXPECT_FALSE(page.tab->loginErrorLabel()->isHidden());
    // With the failure lifted, the next change goes through and has to clear the old message as
    // well.
    page.login.failWith.reset();
    page.tab->launchSwitch()->toggle(); // as a screen reader toggles it
    EXPECT_TRUE(page.login.enabled);
    EXPECT_TRUE(page.state->prefs().launchAtLogin);
    EXPECT_TRUE(page.tab->loginErrorLabel()->isHidden());
}

// The mirror case: the preference says on, the entry is gone, and the entry wins.
TEST(GeneralTabTest, OpeningAfterTheEntryWasRemovedRewritesTheSwitch) {
    Page page;
    page.state->modifyPrefs([](Prefs& prefs) { prefs.launchAtLogin = true; });
    page.login.enabled = false;
    page.open();
    EXPECT_FALSE(page.state->prefs().launchAtLogin);
    EXPECT_FALSE(page.tab->launchSwitch()->isOn());
}

// The page lives on in the reused Settings window: each time it is shown again it reads the login
// item anew, so an entry removed or written meanwhile shows in the switch.
TEST(GeneralTabTest, ShowingThePageAgainReadsTheLoginItem) {
    Page page;
    page.login.enabled = true;
    page.open();
    page.tab->show();
    EXPECT_TRUE(page.tab->launchSwitch()->isOn());
    // The entry was on, so going through off and then on makes each round a real change. The page
    // is hidden while the entry changes, and only showing it again can reveal the new value.
    for (const bool enabled : {false, true}) {
        page.tab->hide();
        page.login.enabled = enabled;
        page.tab->show();
        EXPECT_EQ(page.tab->launchSwitch()->isOn(), enabled);
        EXPECT_EQ(page.state->prefs().launchAtLogin, enabled);
    }
}

// Checks what a screen reader is told about the accent group and the clock menu: role, name and,
// for the menu, its value.
TEST(GeneralTab, GroupsAndTheClockMenuAreReadByTheirLabels) {
    Page page;
    page.open();
    GeneralTab& tab = *page.tab;
    // The accent's swatches are one group named by its row; each swatch keeps its own name.
    QAccessibleInterface* accent = QAccessible::queryAccessibleInterface(tab.accentPicker());
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->role(), QAccessible::Grouping);
    EXPECT_EQ(accent->text(QAccessible::Name), QStringLiteral("Accent"));
    // The clock's menu: named by its label, the layout its value.
    QAccessibleInterface* clock = QAccessible::queryAccessibleInterface(tab.clockPicker());
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->role(), QAccessible::ComboBox);
    EXPECT_EQ(clock->text(QAccessible::Name), QStringLiteral("Menu bar clock"));
    EXPECT_EQ(clock->text(QAccessible::Value), tab.clockPicker()->currentText());
    // Two empty strings would pass the comparison above, so the value must also have text.
    EXPECT_FALSE(tab.clockPicker()->currentText().isEmpty());
    // Exactly one child, the list view, so that a reader meets no unnamed inner parts of the menu.
    ASSERT_EQ(clock->childCount(), 1);
    EXPECT_EQ(clock->child(0)->object(), tab.clockPicker()->view());
}
