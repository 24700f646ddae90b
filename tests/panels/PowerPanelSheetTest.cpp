// The sensors and battery panels from the laptop and the all-unavailable machines, in the three
// layouts, dark and light: contact sheets (panels-sheets/ in the build tree) with probes for
// what each machine must and must not show, and the battery panel's own pieces in the frame.
#include "PanelFixtureStores.h"
#include "PanelSheetSupport.h"

#include "panels/BatteryChargeGauge.h"
#include "panels/BatteryDevicesList.h"
#include "panels/BatteryHistoryDisclosure.h"
#include "panels/DetailRow.h"
#include "panels/MetricPanelParts.h"
#include "panels/MetricSpecBuilders.h"
#include "panels/ScrubChart.h"
#include "theme/FontRegistration.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace panelsheets;
using panelfixtures::Machine;
using panelfixtures::PanelFixture;

namespace {

// A number written with a minus sign that is zero ("-0", "−0.0").
bool hasNegativeZero(const QString& text) {
    // Accepts the ASCII hyphen and the Unicode minus sign. The fraction is matched greedily, so
    // "-0.5" is taken whole and not cut to "-0", which would count as zero.
    static const QRegularExpression number(QStringLiteral("[-\u2212](\\d+(?:[.,]\\d+)?)"));
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        QString digits = it.next().captured(1);
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        if (digits.toDouble() == 0) {
            return true;
        }
    }
    // Text without a signed number ends here too, so plain "0" is fine.
    return false;
}

class PowerPanelSheet : public ::testing::TestWithParam<Machine> {
protected:
    // Runs once before the first test of the suite, so the fonts are there before anything is laid
    // out or drawn. The frame test at the end doesn't use this class and registers them itself.
    static void SetUpTestSuite() { registerBundledFonts(); }
};

} // namespace

TEST_P(PowerPanelSheet, SpecsShowNoNanOrNegativeZero) {
    PanelFixture fixture(GetParam());
    const ViewEnvironment env = environmentFor(fixture.state);
    for (const ModuleID module : {ModuleID::sen, ModuleID::bat}) {
        for (const QString& text : specTexts(metricSpecFor(module, fixture.store, fixture.state, env))) {
            // "nan" is refused in either case, but "inf" only in lower case, so a label such as
            // "Info" doesn't fail the test.
            EXPECT_FALSE(text.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("inf"), Qt::CaseSensitive)) << text.toStdString();
            EXPECT_FALSE(hasNegativeZero(text)) << text.toStdString();
        }
    }
}

// For each module and appearance the test renders every layout, saves them side by side as one
// sheet, then probes the live widgets and the pixels of the same shots. The sensor checks end with
// a continue; what follows them holds for the battery panel only.
TEST_P(PowerPanelSheet, ContactSheetsAndProbes) {
    const Machine machine = GetParam();
    PanelFixture fixture(machine);
    MetricStore& store = fixture.store;
    AppState& state = fixture.state;
    const bool laptop = machine == Machine::laptop;
    for (const ModuleID module : {ModuleID::sen, ModuleID::bat}) {
        for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
            SCOPED_TRACE(rawValue(module).toStdString() + " " + rawValue(appearance).toStdString());
            // The appearance must be set before the theme is read and the shots are rendered,
            // since the colour probe further down compares pixels with this theme.
            state.setAppearance(appearance);
            const Theme theme = state.theme();
            std::vector<Shot> shots;
            for (const PanelLayout layout : allPanelLayouts) {
                shots.push_back(renderModule(module, store, state, layout));
            }
            // The pointers refer to images inside shots, so they are collected only once that
            // vector is complete. A later push_back could move its elements and leave them
            // dangling.
            std::vector<const QImage*> line;
            for (const Shot& shot : shots) {
                line.push_back(&shot.image);
            }
            // Module, machine and appearance all go into the name, so no run overwrites the sheet
            // of another.
            const QString name = QStringLiteral("power-%1-%2-%3.png")
                                     .arg(rawValue(module), QString::fromUtf8(panelfixtures::machineName(machine)),
                                          rawValue(appearance));
            EXPECT_TRUE(saveSheet({line}, appearance, name));

            for (const Shot& shot : shots) {
                panelsheets::expectRowsDrawnInTheirColumns(*shot.panel());
                panelsheets::expectNothingCutOff(shot);
            }
            // Relies on the classic layout being the first in allPanelLayouts. With another order
            // these checks would look at the wrong panel.
            MetricPanel* classic = shots[0].panel();
            if (module == ModuleID::sen) {
                EXPECT_EQ(classic->chargeGauge(), nullptr);
                EXPECT_EQ(classic->devicesList(), nullptr);
                if (laptop) {
                    EXPECT_EQ(classic->unavailableLabel(), nullptr);
                    ASSERT_NE(classic->rowList(), nullptr);
                    // With sensors present, the list has exactly one row for each reading in the
                    // store.
                    EXPECT_EQ(classic->rowList()->rows().size(), store.sensors().readings.size());
                    EXPECT_NE(classic->scrubChart(), nullptr);
                } else {
                    ASSERT_NE(classic->unavailableLabel(), nullptr);
                    EXPECT_EQ(classic->unavailableLabel()->text(),
                              QStringLiteral("Temperatures aren't available on this computer."));
                    // The short list of summary values follows the message.
                    ASSERT_NE(classic->rowList(), nullptr);
                    EXPECT_EQ(classic->rowList()->rows().front()->value(), QStringLiteral("—"));
                }
                continue;
            }

            // The battery panel.
            ASSERT_NE(classic->devicesList(), nullptr);
            ASSERT_NE(classic->historyDisclosure(), nullptr);
            // The list and the disclosure exist even when they have nothing to show, and are then
            // only hidden. isHidden() is asked because isVisible() would also depend on whether
            // the parents are shown.
            EXPECT_EQ(!classic->devicesList()->isHidden(), !store.peripherals().empty());
            EXPECT_EQ(!classic->historyDisclosure()->isHidden(), laptop);
            // Without a battery the message stands in for the gauge and the rows. The loop moves
            // on here because the checks below need a gauge.
            if (!laptop) {
                ASSERT_NE(classic->unavailableLabel(), nullptr);
                EXPECT_EQ(classic->chargeGauge(), nullptr);
                EXPECT_EQ(classic->rowList(), nullptr); // no rows without a battery
                continue;
            }
            for (const Shot& shot : shots) {
                MetricPanel* panel = shot.panel();
                BatteryChargeGauge* gauge = panel->chargeGauge();
                ASSERT_NE(gauge, nullptr);
                // Charging: the bar is drawn in the good colour from the left.
                const QPoint barProbe = gauge->mapTo(shot.viewport.get(), QPoint(12, BatteryChargeGauge::height / 2));
                // The probe point lies 12 in from the gauge's left end at half its height, mapped
                // to the viewport because the image is read in the viewport's coordinates. The
                // match allows a tolerance of 30.
                EXPECT_TRUE(themetest::near(shot.image.pixelColor(barProbe), theme.good, 30))
                    << shot.image.pixelColor(barProbe).name().toStdString();
                // Positions are compared in the panel's own coordinates, since the two widgets may
                // have different parents. The readout and the tile grid are each checked only in
                // layouts that have them.
                if (panel->readout()) { // classic and hero: under the figure
                    EXPECT_GT(gauge->mapTo(panel, QPoint()).y(), panel->readout()->mapTo(panel, QPoint()).y());
                }
                if (panel->tileGrid()) { // tiles: first
                    EXPECT_LT(gauge->mapTo(panel, QPoint()).y(), panel->tileGrid()->mapTo(panel, QPoint()).y());
                }
                // Devices and the disclosure come after the layout.
                const int devicesTop = panel->devicesList()->mapTo(panel, QPoint()).y();
                EXPECT_GT(devicesTop, gauge->mapTo(panel, QPoint()).y());
                EXPECT_GT(panel->historyDisclosure()->mapTo(panel, QPoint()).y(), devicesTop);
            }
            ASSERT_NE(classic->scrubChart(), nullptr); // a full minute of power draw
            EXPECT_EQ(classic->devicesList()->rows().size(), store.peripherals().size());
        }
    }
}

// Runs each TEST_P above once per machine. GoogleTest takes the returned string as part of the
// test name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Machines, PowerPanelSheet, ::testing::Values(Machine::laptop, Machine::unavailable),
                         [](const auto& info) { return std::string(panelfixtures::machineName(info.param)); });

// One panel goes through a chain of changes, each followed by refresh() before the panel is read.
// The steps build on each other: the untrusted helper status, the open disclosure and the edited
// battery all carry on into the later ones, so their order matters.
TEST(PowerPanelFrame, BatteryChartFollowsThePowerSourceAndTheDisclosureStaysOpen) {
    registerBundledFonts();
    PanelFixture fixture(Machine::laptop);
    fixture.state.modifyPrefs([](Prefs& prefs) { prefs.panelLayout = PanelLayout::classic; });
    ViewEnvironment env = environmentFor(fixture.state);
    // Set before the panel is built, because the panel is given its environment in the
    // constructor.
    env.reduceMotion = true;
    MetricPanel panel(ModuleID::bat, fixture.store, fixture.state, env);
    panel.resize(panelWidth, panel.heightForWidth(panelWidth));
    ASSERT_NE(panel.scrubChart(), nullptr);

    // Readings from a source that isn't trusted: no chart, no draw row, no note.
    HelperStatus untrusted = HelperStatus::builtIn();
    untrusted.state = HelperConnectionState::notConnected;
    fixture.state.setHelperStatus(untrusted);
    panel.refresh();
    EXPECT_EQ(panel.scrubChart(), nullptr);
    // The battery is still present, so the row list exists. Only the draw row must be gone from
    // it.
    for (const DetailRow* row : panel.rowList()->rows()) {
        EXPECT_NE(row->label(), QStringLiteral("Computer power draw"));
    }

    // The open disclosure survives a change of layout and a new reading.
    BatteryHistoryDisclosure* disclosure = panel.historyDisclosure();
    disclosure->toggle();
    ASSERT_TRUE(disclosure->isShowingHistory());
    fixture.state.modifyPrefs([](Prefs& prefs) { prefs.panelLayout = PanelLayout::tiles; });
    panel.refresh();
    // This is a copy, so edits reach the panel only through setBattery() and refresh(). The same
    // copy is edited again for the unplugged step.
    BatterySnapshot battery = fixture.store.battery();
    battery.chargePct = 73;
    fixture.store.setBattery(battery);
    panel.refresh();
    EXPECT_EQ(panel.historyDisclosure(), disclosure);
    EXPECT_TRUE(disclosure->isShowingHistory());
    ASSERT_NE(panel.chargeGauge(), nullptr);
    EXPECT_EQ(panel.chargeGauge()->state().charge, 73);

    // Unplugged at 15 %: the gauge turns to the warning colour and shows no icon.
    battery.isCharging = false;
    // The flags, the power and the state text are separate fields, so they are changed together to
    // describe one consistent unplugged battery.
    battery.isOnBatteryPower = true;
    battery.discharging = true;
    battery.chargePct = 15;
    battery.batteryWatts = -9.4;
    battery.stateText = QStringLiteral("On battery");
    fixture.store.setBattery(battery);
    fixture.state.modifyPrefs([](Prefs& prefs) { prefs.panelLayout = PanelLayout::classic; });
    panel.refresh();
    ASSERT_NE(panel.chargeGauge(), nullptr);
    // The expected colour comes from the environment the panel was built with, and the charge from
    // the 15 set above.
    EXPECT_EQ(panel.chargeGauge()->state(), (ChargeGaugeState{15, env.theme.warn, false, false}));
    // The height is asked for again, because the open history and the new battery state may need a
    // different one from the size set at the start.
    const QImage open = themetest::render(panel, QSize(panelWidth, panel.heightForWidth(panelWidth)), env.theme.panel);
    EXPECT_TRUE(saveSheet({{&open}}, Appearance::dark, QStringLiteral("power-bat-unplugged-history-open.png")));
    EXPECT_FALSE(disclosure->history()->isHidden());

    // The battery goes away: the gauge and the disclosure go with it.
    fixture.store.setBattery(BatterySnapshot{});
    panel.refresh();
    EXPECT_EQ(panel.chargeGauge(), nullptr);
    EXPECT_TRUE(panel.historyDisclosure()->isHidden());
}
