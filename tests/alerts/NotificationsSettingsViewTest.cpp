// The alert settings page: what it shows with nothing stored, how each control writes the
// settings (the first edit writes every rule), the stepper's bounds and units, options a
// hand-edited file leaves unselected, the recent alerts and "Send test"; contact sheets dark and
// light (alerts-sheets/ in the build tree).
#include "AlertsFixture.h"

#include "alerts/AlertLogRow.h"
#include "alerts/NotificationSettingsOptions.h"
#include "alerts/NotificationsSettingsView.h"
#include "alerts/ThresholdStepper.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"
#include "theme/ToggleSwitch.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace kestrevane;
using alertstest::AlertsFixture;

namespace {

// Each test gets a fresh state with nothing stored and a page bound to it; `tests` counts the
// calls of the action behind "Send test". f and tests are declared before page because the page is
// built from both.
class SettingsPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBundledFonts(); }
    AlertsFixture f;
    int tests = 0;
    NotificationsSettingsView page{f.state, ViewEnvironment{}, [this] { ++tests; }};
    const NotificationsSettingsView::RuleCard& rule(NotificationKind kind) { return page.ruleCard(kind); }
    // Needs stored settings: before the first edit the optional is empty and must not be
    // dereferenced, and a kind without a rule makes at() throw.
    NotificationRuleSettings stored(NotificationKind kind) const {
        return f.state.prefs().notificationSettings->rules.at(rawValue(kind));
    }
};

} // namespace

TEST(SettingsOptions, Labels) {
    EXPECT_EQ(cooldownLabel(30), QStringLiteral("30 min"));
    EXPECT_EQ(hourLabel(7), QStringLiteral("07:00"));
    // The order matters to the tests below, which pick a duration by its index: 0 is Immediately,
    // 2 is 30 seconds.
    QStringList durations;
    for (int seconds : durationOptions) {
        durations << durationLabel(seconds);
    }
    EXPECT_EQ(durations, (QStringList{"Immediately", "10 seconds", "30 seconds", "1 min", "2 min", "5 min"}));
}

TEST_F(SettingsPage, NothingStoredShowsTheDefaults) {
    EXPECT_FALSE(page.masterSwitch()->isOn());
    EXPECT_EQ(page.cooldownPicker()->currentText(), QStringLiteral("30 min"));
    EXPECT_FALSE(page.quietHoursBox()->isChecked());
    // isHidden tells whether the widget itself was hidden; isVisible would be false for everything
    // on a page that has not been shown.
    EXPECT_TRUE(page.quietHoursRow()->isHidden());
    std::vector<NotificationKind> kinds = NotificationsSettingsView::cardKinds();
    // Nine of the ten kinds have a card; claudeLimit, which never alerts, has none.
    EXPECT_EQ(kinds.size(), 9u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), NotificationKind::claudeLimit), 0);
    for (NotificationKind kind : kinds) {
        EXPECT_FALSE(rule(kind).enabled->isChecked());
        EXPECT_TRUE(rule(kind).details->isHidden());
        EXPECT_EQ(rule(kind).enabled->text(), title(kind));
    }
    EXPECT_EQ(rule(NotificationKind::battery).comparison->text(), QStringLiteral("At or below"));
    EXPECT_EQ(rule(NotificationKind::cpu).comparison->text(), QStringLiteral("At or above"));
    EXPECT_EQ(rule(NotificationKind::cpu).note, nullptr);
    EXPECT_EQ(rule(NotificationKind::gpu).note->text(), QStringLiteral("Requires an available reading."));
    EXPECT_TRUE(rule(NotificationKind::codexBudget).note->text().startsWith(QStringLiteral("Percentage of your monthly")));
    EXPECT_FALSE(page.emptyLogLabel()->isHidden());
    // Building the page must not write: the defaults are displayed while the preferences stay
    // empty.
    EXPECT_FALSE(f.state.prefs().notificationSettings.has_value());
}

TEST_F(SettingsPage, FirstEditWritesEveryRuleAndControlsWriteTheirField) {
    rule(NotificationKind::gpu).enabled->click();
    ASSERT_TRUE(f.state.prefs().notificationSettings.has_value());
    EXPECT_EQ(f.state.prefs().notificationSettings->rules.size(), 10u) << "claudeLimit too";
    EXPECT_EQ(stored(NotificationKind::gpu), (NotificationRuleSettings{true, 90, 30}));
    EXPECT_FALSE(rule(NotificationKind::gpu).details->isHidden());
    page.masterSwitch()->click();
    EXPECT_TRUE(f.state.prefs().notificationSettings->enabled);
    EXPECT_TRUE(rule(NotificationKind::gpu).enabled->isEnabled()) << "nothing is disabled by the master switch";
    // setCurrentIndex does not send activated, which Qt keeps for choices made by the user, so the
    // tests emit it by hand. Index 1 is the 5-minute entry; in the hour pickers the index is the
    // hour.
    page.cooldownPicker()->setCurrentIndex(1);
    emit page.cooldownPicker()->activated(1);
    EXPECT_EQ(f.state.prefs().notificationSettings->cooldownMinutes, 5);
    page.quietHoursBox()->click();
    EXPECT_FALSE(page.quietHoursRow()->isHidden());
    emit page.quietFromPicker()->activated(23);
    emit page.quietUntilPicker()->activated(23);
    EXPECT_EQ(f.state.prefs().notificationSettings->quietStartHour, 23);
    EXPECT_EQ(f.state.prefs().notificationSettings->quietEndHour, 23);
    emit rule(NotificationKind::gpu).duration->activated(0);
    EXPECT_EQ(stored(NotificationKind::gpu).durationSeconds, 0);
    page.quietHoursBox()->click();
    EXPECT_TRUE(page.quietHoursRow()->isHidden());
    EXPECT_EQ(f.state.prefs().notificationSettings->quietStartHour, 23) << "the hours stay";
}

TEST_F(SettingsPage, WritingARuleAlwaysNotifies) {
    int changes = 0;
    // Connected before the choice is made. One choice must give one signal, even though this one
    // leaves the rule equal to its default and is also the first edit, which stores every rule.
    QObject::connect(&f.state, &AppState::prefsChanged, [&changes] { ++changes; });
    emit rule(NotificationKind::cpu).duration->activated(2); // 30 seconds: the rule as it was
    EXPECT_EQ(changes, 1);
}

TEST_F(SettingsPage, StepperStopsAtTheBoundsAndShowsTheUnit) {
    rule(NotificationKind::network).enabled->click();
    ThresholdStepper* network = rule(NotificationKind::network).threshold;
    QStringList shown;
    // Starts from the default of 20 in steps of 5. The step from 5 would give 0 and stops at the
    // minimum of 1, where a further step changes nothing.
    for (int i = 0; i < 5; ++i) {
        network->stepBy(-1);
        shown << network->text();
    }
    EXPECT_EQ(shown, (QStringList{"15 MB/s", "10 MB/s", "5 MB/s", "1 MB/s", "1 MB/s"}));
    // Steps count from the present value, not from a grid of fives, so 1 goes to 6.
    network->stepBy(1);
    EXPECT_EQ(stored(NotificationKind::network).threshold, 6);

    f.state.modifyPrefs([](Prefs& prefs) {
        prefs.temperatureUnit = TemperatureUnit::fahrenheit;
        prefs.notificationSettings->rules[QStringLiteral("cpu")] = {true, 150, 30}; // edited by hand
    });
    ThresholdStepper* thermal = rule(NotificationKind::thermal).threshold;
    EXPECT_EQ(thermal->text(), QStringLiteral("185°F"));
    // One step is 5 °C, which shows as 9 °F: 85 to 90 °C is 185 to 194 °F.
    thermal->stepBy(1);
    EXPECT_EQ(thermal->text(), QStringLiteral("194°F"));
    EXPECT_EQ(stored(NotificationKind::thermal).threshold, 90);
    ThresholdStepper* cpu = rule(NotificationKind::cpu).threshold;
    EXPECT_EQ(cpu->text(), QStringLiteral("100%"));
    // The control works from the clamped 100, not from the stored 150: a step up has nowhere to go
    // and leaves 150 stored, a step down goes to 95 and not to 145.
    cpu->stepBy(1);
    EXPECT_EQ(stored(NotificationKind::cpu).threshold, 150) << "no step above the range";
    cpu->stepBy(-1);
    EXPECT_EQ(stored(NotificationKind::cpu).threshold, 95);
    EXPECT_EQ(ThresholdStepper::stepped(NotificationKind::claudeBudget, 200, 1), 200);
    EXPECT_EQ(ThresholdStepper::stepped(NotificationKind::claudeBudget, 50, 1), 55);
}

// A screen reader reads a threshold as a value with its range and step, in the unit shown, and
// sets it: the rule stores (in °C for a temperature) the nearest value the arrows reach, whole
// steps from the threshold kept in the range, never one between the steps.
TEST_F(SettingsPage, ScreenReaderReadsAndSetsTheThreshold) {
    f.state.modifyPrefs([](Prefs& prefs) { prefs.temperatureUnit = TemperatureUnit::fahrenheit; });
    struct Case {
        NotificationKind kind;
        // These are in the unit shown: a range of 40 to 110 °C reads as 104 to 230 °F, and a step
        // of 5 °C as 9 °F, since a difference takes no added 32.
        double current, minimum, maximum, step; // read before the value is set
        double set, stored;
        const char* shown;
    };
    // The cases run on one page, so `current` is what the previous case of the same kind stored,
    // or the default. From 90, the value 42 lies between the steps 45 and 40 and goes to 40. 190
    // °F is about 87.8 °C, nearer to 90 than to 85 on the way down from 100. From 1 the steps are
    // 6 and 11, so 8 goes to 6. -1e300 would overflow a step count held in an integer and still
    // has to end at the minimum.
    const Case cases[] = {
        {NotificationKind::cpu, 90, 5, 100, 5, 42, 40, "40%"},
        {NotificationKind::cpu, 40, 5, 100, 5, 250, 100, "100%"},
        {NotificationKind::cpu, 100, 5, 100, 5, -1e300, 5, "5%"},
        {NotificationKind::thermal, 185, 104, 230, 9, 212, 100, "212°F"},
        {NotificationKind::thermal, 212, 104, 230, 9, 190, 90, "194°F"},
        {NotificationKind::thermal, 194, 104, 230, 9, 100, 40, "104°F"},
        {NotificationKind::network, 20, 1, 1000, 5, 0, 1, "1 MB/s"},
        {NotificationKind::network, 1, 1, 1000, 5, 8, 6, "6 MB/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + " set to " + std::to_string(c.set));
        ThresholdStepper* stepper = rule(c.kind).threshold;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stepper);
        ASSERT_NE(accessible, nullptr);
        QAccessibleValueInterface* value = accessible->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.current);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), c.minimum);
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), c.maximum);
        EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), c.step);
        value->setCurrentValue(c.set);
        EXPECT_DOUBLE_EQ(stored(c.kind).threshold, c.stored);
        EXPECT_EQ(stepper->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromUtf8(c.shown));
    }
    // Not a number: nothing changes.
    QAccessible::queryAccessibleInterface(rule(NotificationKind::cpu).threshold)
        ->valueInterface()
        ->setCurrentValue(std::numeric_limits<double>::quiet_NaN());
    // 5 is what the third CPU case left.
    EXPECT_DOUBLE_EQ(stored(NotificationKind::cpu).threshold, 5);
}

TEST_F(SettingsPage, EveryPickerIsReadByItsLabelWithTheEntryAsItsValue) {
    page.quietHoursBox()->setChecked(true);
    // findChildren searches the whole tree below the page and returns hidden pickers too, such as
    // the durations of rules that are off.
    const QList<QComboBox*> pickers = page.findChildren<QComboBox*>();
    // The cooldown, the two quiet hours and one duration a rule.
    EXPECT_EQ(pickers.size(), 12);
    for (QComboBox* picker : pickers) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
        ASSERT_NE(accessible, nullptr);
        const QString name = accessible->text(QAccessible::Name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
        EXPECT_EQ(name, picker->accessibleName());
        EXPECT_FALSE(name.isEmpty());
        // With the current entry as its name, a picker would be read without saying what it sets.
        EXPECT_NE(name, picker->currentText());
        EXPECT_EQ(accessible->text(QAccessible::Value), picker->currentText());
    }
    QAccessibleInterface* cooldown = QAccessible::queryAccessibleInterface(page.cooldownPicker());
    EXPECT_EQ(cooldown->text(QAccessible::Value), QStringLiteral("30 min"));
    EXPECT_NE(cooldown->text(QAccessible::Name), QStringLiteral("30 min"));
}

TEST_F(SettingsPage, HandEditedValuesLeaveTheirPickerUnselected) {
    f.state.modifyPrefs([](Prefs& prefs) {
        // Starting from the effective settings keeps the defaults for everything not set here,
        // such as the end hour of 8 checked below.
        NotificationSettings settings = prefs.effectiveNotificationSettings();
        settings.cooldownMinutes = 7;
        settings.quietHoursEnabled = true;
        settings.quietStartHour = 30;
        settings.rules[QStringLiteral("cpu")] = {true, 90, 45};
        prefs.notificationSettings = settings;
    });
    // 7 is no cooldown option, 30 no hour and 45 no duration, so these pickers have no entry to
    // select; picking the nearest one would show a value that is not stored.
    EXPECT_EQ(page.cooldownPicker()->currentIndex(), -1);
    EXPECT_EQ(page.quietFromPicker()->currentIndex(), -1);
    EXPECT_EQ(page.quietUntilPicker()->currentText(), QStringLiteral("08:00"));
    EXPECT_EQ(rule(NotificationKind::cpu).duration->currentIndex(), -1);
    EXPECT_EQ(f.state.prefs().notificationSettings->cooldownMinutes, 7) << "shown, not rewritten";
}

TEST_F(SettingsPage, RecentAlertsAndSendTest) {
    page.sendTestButton()->click();
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(page.sendTestButton()->toolTip(),
              QStringLiteral("Show one preview even when automatic notifications are off"));
    std::vector<AlertLogEntry> opened;
    // Set after the page was built, so the click below has to find the callback at the time of the
    // click, not at construction.
    f.state.openAlertHistory = [&opened](const AlertLogEntry& entry) { opened.push_back(entry); };
    f.notifier.post(ModuleID::cc, QStringLiteral("Claude budget pacing: 130%"), QStringLiteral("Body"), Date{0},
                    AlertLink::costs());
    f.notifier.post(ModuleID::cpu, QStringLiteral("CPU activity: 94%"), QStringLiteral("Body"), Date{0},
                    AlertLink::moduleDefault());
    // Lets pending events run, so that rows the page builds through the event loop are there to be
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(page.logRows().size(), 2u);
    EXPECT_TRUE(page.emptyLogLabel()->isHidden());
    EXPECT_EQ(page.logRows()[0]->entry().title, QStringLiteral("CPU activity: 94%")) << "newest first";
    EXPECT_TRUE(page.logRows()[1]->timeText().contains(QStringLiteral("00"))) << page.logRows()[1]->timeText().toStdString();
    // Row 1 is the older alert, posted with AlertLink::costs, and its entry carries that link
    // through to the callback.
    page.logRows()[1]->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].opensCosts);
}

TEST_F(SettingsPage, SheetsDarkAndLight) {
    f.state.modifyPrefs([](Prefs& prefs) {
        NotificationSettings settings = prefs.effectiveNotificationSettings();
        settings.enabled = true;
        settings.quietHoursEnabled = true;
        // Rules that are on show their details, so the sheets hold both open and closed cards.
        for (const char* kind : {"cpu", "thermal", "network", "claudeBudget"}) {
            settings.rules[QString::fromUtf8(kind)].enabled = true;
        }
        prefs.notificationSettings = settings;
    });
    f.notifier.post(ModuleID::net, QStringLiteral("Network transfer: 27 MB/s"), QStringLiteral("Body"), Date{3600},
                    AlertLink::forMetric(HistoryMetric::upload));
    f.notifier.post(ModuleID::cpu, QStringLiteral("Test alert"), QStringLiteral("Body"), Date{7200},
                    AlertLink::moduleDefault());
    QCoreApplication::processEvents();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        // The appearance is switched before the theme is read, or the environment would carry the
        // colours of the previous pass. The same page is then re-themed in place.
        f.state.setAppearance(appearance);
        ViewEnvironment env;
        env.theme = f.state.theme();
        page.setEnvironment(env);
        const int width = 520;
        // Gives the page its width before the height is asked for; 100 is only provisional.
        // heightForWidth returns -1 when the height does not depend on the width, and then the
        // size hint is used.
        page.resize(width, 100);
        const int height = page.heightForWidth(width) > 0 ? page.heightForWidth(width) : page.sizeHint().height();
        const QColor backdrop = appearance == Appearance::light ? QColor(0xf2, 0xf2, 0xf5) : QColor(0x1c, 0x1c, 0x21);
        const QImage image = themetest::render(page, QSize(width, height), backdrop);
        QDir dir(QCoreApplication::applicationDirPath());
        dir.mkpath(QStringLiteral("alerts-sheets"));
        ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("alerts-sheets/settings-%1.png").arg(rawValue(appearance)))));
        // The rule cards sit on the tile colour, inside the page, and nothing runs off its bottom.
        const QWidget* cpuCard = rule(NotificationKind::cpu).card;
        // Four pixels in from the left edge at half height, a spot expected to show bare card,
        // clear of rounded corners and text.
        const QPoint corner = cpuCard->mapTo(&page, QPoint(4, cpuCard->height() / 2));
        QColor tile = env.theme.tile;
        // Blends a translucent tile over the backdrop, channel by channel: white at 10 % over a
        // channel of 28 would give 0.1 × 255 + 0.9 × 28, about 51. An opaque tile keeps its own
        // colour.
        const QColor expected = QColor::fromRgbF(
            static_cast<float>(tile.redF() * tile.alphaF() + backdrop.redF() * (1 - tile.alphaF())),
            static_cast<float>(tile.greenF() * tile.alphaF() + backdrop.greenF() * (1 - tile.alphaF())),
            static_cast<float>(tile.blueF() * tile.alphaF() + backdrop.blueF() * (1 - tile.alphaF())));
        EXPECT_TRUE(themetest::near(themetest::pixel(image, corner.x(), corner.y()), expected));
        const QWidget* lastRow = page.logRows().back();
        EXPECT_LE(lastRow->mapTo(&page, QPoint(0, lastRow->height())).y(), height - 18);
        // The note's right edge, its left position plus its width, may reach 520 - 18 - 12 = 490
        // at most.
        EXPECT_LE(rule(NotificationKind::claudeBudget).note->mapTo(&page, QPoint(0, 0)).x() +
                      rule(NotificationKind::claudeBudget).note->width(),
                  width - 18 - 12);
    }
}
